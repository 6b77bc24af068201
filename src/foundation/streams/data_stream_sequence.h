#pragma once

#include <initializer_list>
#include <optional>
#include <vector>

#include "foundation/streams/data_stream.h"

namespace torvi {

/// An element made of others, which it reads and writes in order. It borrows them: usually they are its members.
class DataStreamSequence : public DataStream {
 public:
  DataStreamSequence() = default;
  DataStreamSequence(std::initializer_list<DataStream*> parts) : parts_(parts) {}
  DataStreamSequence(const DataStreamSequence&) = delete;
  DataStreamSequence& operator=(const DataStreamSequence&) = delete;

  void AddPart(DataStream& part) { parts_.push_back(&part); }
  bool IsComplete() const { return !part_being_read_; }

  ReadResult ReadFrom(DataStream& source) override;
  void WriteTo(DataStream& target) override;
  size_t Length() const override;
  void Finish() override;
  void Rewind() override;
  void Reset() override;

 protected:
  /// The place to enable or size the parts that follow `part`.
  virtual void OnPartRead(DataStream& /*part*/) {}
  virtual void OnReadFinished() {}
  virtual void OnWriteStarting() {}
  /// The stream that the next part is read from.
  virtual DataStream& GetInputSource(DataStream& source) { return source; }

 private:
  std::vector<DataStream*> parts_;
  std::optional<size_t> part_being_read_;
};

}  // namespace torvi
