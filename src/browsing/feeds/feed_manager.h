#pragma once

#include <cstdint>

#include "foundation/singleton.h"

namespace torvi {

class Feed;

/// The web feeds that the engine knows.
class FeedManager : public Singleton<FeedManager> {
 public:
  Feed* GetFeedById(uint32_t id);
};

}  // namespace torvi
