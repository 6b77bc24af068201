#include "network/upload/multipart_boundary.h"

#include <vector>

#include "foundation/services/random.h"

namespace torvi {
namespace {

/// Random enough that no body holds the boundary by chance; a nested one adds fewer to its parent's.
constexpr size_t kRandomCharacters = 14;
constexpr size_t kNestedRandomCharacters = 8;

NarrowString RandomCharacters(size_t count) {
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::vector<uint8_t> bytes(count);
  RandomBytes(bytes);
  NarrowString text;
  for (uint8_t byte : bytes) text += kAlphabet[byte % kAlphabet.size()];
  return text;
}

}  // namespace

MultipartBoundary MultipartBoundary::Generate() {
  return MultipartBoundary("----------" + RandomCharacters(kRandomCharacters));
}

MultipartBoundary MultipartBoundary::GenerateNested() const {
  return MultipartBoundary(text_ + RandomCharacters(kNestedRandomCharacters));
}

MultipartBoundary::SearchResult MultipartBoundary::Search(std::string_view data) const {
  if (text_.empty()) return {Match::None, data.size()};
  if (const size_t position = data.find(text_); position != data.npos) return {Match::Found, position};
  for (size_t start = data.size() - std::min(data.size(), text_.size() - 1); start < data.size(); ++start)
    if (text_.starts_with(data.substr(start))) return {Match::PartialAtEnd, start};
  return {Match::None, data.size()};
}

NarrowString MultipartBoundary::WriteLine(Line line) const {
  return (line == Line::First ? "--" : "\r\n--") + text_ + (line == Line::Last ? "--\r\n" : "\r\n");
}

}  // namespace torvi
