/*
 * Checks the record file format and the data streams by writing to memory and reading back. The
 * file tests pin one file byte by byte, then pass cut and altered copies to helpers that walk the
 * records inside TrapFrame::Run, which turns a failure raised in the callback into a status. The
 * stream tests feed bytes in pieces or under limits and check what is taken, refused and left.
 */
#include <gmock/gmock.h>

#include <random>

#include "foundation/files/memory_file.h"
#include "foundation/streams/data_file.h"
#include "foundation/streams/data_stream_pipe.h"
#include "foundation/streams/data_stream_sequence.h"
#include "foundation/streams/data_stream_vector.h"

namespace torvi {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// The header holds the version 0x20000, the tag width 1 and the length width 2, high byte first.
// The first record has tag 1 and length 0x0D: 7 bytes of number, 1 of flag and 5 of text. The sv
// suffix counts the literal, so its zero bytes do not end it.
constexpr std::string_view kFile =
    "\0\0\x10\0\0\2\0\0\0\1\0\2"  // header
    "\1\0\x0D"
    "\3\0\4\0\0\0\5"
    "\x8B"
    "\4\0\2hi"  // a number, a flag and a text
    "\x82"sv;

TEST(DataFile, WritesAndReadsTheFormat) {
  MemoryFile file;
  DataFile writer(file);
  writer.WriteHeader(0x20000, 1, 2);
  DataFileRecord record = writer.CreateRecord(1);
  record.WriteIntField(3, 5);
  record.WriteFlagField(kFlagTag | 0x0B);
  record.WriteStringField(4, "hi");
  writer.WriteRecord(record);
  // The text alone fits a two-byte length, but with its own tag and length and the 13 bytes
  // already in the record it makes 65551, past 0xFFFF. The refused record leaves nothing in the
  // file.
  record.WriteStringField(5, std::string(0xFFFF, 'x'));
  EXPECT_EQ(TrapFrame::Run([&] { writer.WriteRecord(record); }), STATUS_BAD_ARGUMENT);
  // The record still holds its fields, but under a flag tag it is written as the single byte 0x82.
  record.SetTag(kFlagTag | 2);
  writer.WriteRecord(record);
  ASSERT_EQ(writer.Close(), STATUS_OK);
  EXPECT_EQ(AsText(file.Content()), kFile);

  DataFile reader(file);
  reader.ReadHeader();
  EXPECT_EQ(reader.ApplicationVersion(), 0x20000u);
  const auto read = reader.ReadRecord();
  read->ReadChildren();
  EXPECT_EQ(read->GetIntField(3), 5u);
  EXPECT_EQ(read->GetIntField(9), 0u);
  EXPECT_TRUE(read->HasField(kFlagTag | 0x0B));
  EXPECT_EQ(read->GetStringField(4), "hi");
  EXPECT_EQ(reader.ReadRecord()->Tag(), kFlagTag | 2);
  EXPECT_EQ(reader.ReadRecord(), nullptr);
}

Status ReadWhole(std::string_view bytes, std::string& last_text) {
  return TrapFrame::Run([&] {
    DataFile file(std::make_unique<MemoryFile>(bytes));
    file.ReadHeader();
    while (const auto record = file.ReadRecord()) {
      record->ReadChildren();
      last_text = record->GetStringField(4);
    }
  });
}

TEST(DataFile, SurvivesAnyCutOrChangedByte) {
  std::string text;
  for (size_t offset = 0; offset < kFile.size(); ++offset) {
    const Status status = ReadWhole(kFile.substr(0, offset), text);
    // The 12 header bytes must be whole. A later cut may fall between records, which is a normal
    // end.
    EXPECT_TRUE(offset < 12 ? status == STATUS_ERROR : status == STATUS_OK || status == STATUS_STREAM_TRUNCATED)
        << offset;
    for (const char byte : {'\0', '\x7F', '\xFF'})
      IgnoreStatus(ReadWhole(std::string(kFile).replace(offset, 1, 1, byte), text));
  }
  // This drops the last flag and the second letter of the text. The record still claims 13 bytes,
  // yet the reader accepts the 12 that are there and gives the shortened text.
  EXPECT_EQ(ReadWhole(kFile.substr(0, kFile.size() - 2), text), STATUS_OK);
  EXPECT_EQ(text, "h");
  EXPECT_EQ(ReadWhole(std::string(20, 0), text), STATUS_DATA_FILE_BAD_HEADER);
}

/// Reads every record and the records within records, as the stores do.
Status ReadNested(std::string_view bytes, size_t& records) {
  return TrapFrame::Run([&] {
    DataFile file(std::make_unique<MemoryFile>(bytes));
    file.ReadHeader();
    while (const auto record = file.ReadRecord()) {
      record->ReadChildren();
      // The value needs 41 bits, so a 32-bit path would lose it. An intact record adds two to the
      // count, one here and one for its child.
      records += record->GetInt64Field(4) == uint64_t{1} << 40;
      if (DataFileRecord* child = record->FindChild(2)) {
        child->ReadChildren();
        records += child->GetIntField(1) == record->Tag() && child->GetStringField(3).size() == 40;
      }
    }
  });
}

TEST(DataFile, SurvivesAnyCutOfNestedRecordsInEitherLayout) {
  for (const auto& [tag_width, length_width] : {std::pair<uint8_t, uint8_t>(1, 2), {4, 4}}) {
    MemoryFile file;
    DataFile writer(file);
    writer.WriteHeader(1, tag_width, length_width);
    for (uint32_t i = 1; i <= 3; ++i) {
      DataFileRecord record = writer.CreateRecord(i);
      DataFileRecord child = writer.CreateRecord(2);
      child.WriteIntField(1, i);
      child.WriteStringField(3, std::string(40, 'a'));
      child.WriteFlagField(kFlagTag | 5);
      record.WriteChild(child);
      record.WriteInt64Field(4, uint64_t{1} << 40);
      writer.WriteRecord(record);
    }
    ASSERT_EQ(writer.Close(), STATUS_OK);
    const std::string whole(AsText(file.Content()));

    size_t records = 0;
    ASSERT_EQ(ReadNested(whole, records), STATUS_OK);
    EXPECT_EQ(records, 3u * 2);
    std::mt19937 random(4);
    for (size_t offset = 0; offset < whole.size(); ++offset) {
      const Status status = ReadNested(whole.substr(0, offset), records);
      EXPECT_TRUE(offset < 12 ? status == STATUS_ERROR : status == STATUS_OK || status == STATUS_STREAM_TRUNCATED)
          << offset;
      std::string changed = whole;
      changed[offset] = static_cast<char>(random());
      IgnoreStatus(ReadNested(changed, records));
    }
  }
}

TEST(DataStreamSequence, ResumesAsBytesArriveAndPassesOverDisabledParts) {
  DataStreamInteger number({3, ByteOrder::LittleEndian});
  DataStreamInteger unused;
  DataStreamVector vector(2);
  DataStreamSequence sequence{&number, &unused, &vector};
  unused.SetEnabled(false);

  constexpr std::string_view kBytes = "\1\2\3\0\3abc"sv;
  DataStreamByteArray wire;
  wire.SetConsume(true);
  wire.SetMoreComing(true);
  for (size_t i = 0; i < kBytes.size(); ++i) {
    wire.Append(AsBytes(kBytes.substr(i, 1)));
    // The sequence keeps its place between calls, so one new byte at a time is enough and the
    // eighth completes it.
    EXPECT_EQ(sequence.ReadFrom(wire) == ReadResult::Complete, i + 1 == kBytes.size());
  }
  EXPECT_EQ(number.Value(), 0x030201u);
  EXPECT_EQ(sequence.Length(), kBytes.size());
  sequence.WriteTo(wire);
  // A fixed vector is written without its two length bytes. The reads have emptied the wire, so it
  // holds just these two writes.
  vector.SetFixed(true);
  vector.WriteTo(wire);
  EXPECT_EQ(AsText(wire.Data()), std::string(kBytes) + "abc");
}

TEST(DataStreamVector, RefusesALengthBeyondItsMaximumOrItsSource) {
  const auto read = [](std::string_view bytes, size_t limit) {
    DataStreamByteArray source(AsBytes(bytes));
    DataStreamLimitedPipe pipe(&source);
    pipe.SetLimit(limit);
    return TrapFrame::Run([&] { DataStreamVector(1, 3).ReadFrom(pipe); });
  };
  EXPECT_EQ(read("\3xyz", 4), STATUS_OK);
  EXPECT_EQ(read("\3xyz", 3), STATUS_STREAM_TRUNCATED);
  EXPECT_EQ(read("\4wxyz", 5), STATUS_BAD_ARGUMENT);

  // A new vector takes no more than 0xFFFF bytes, whatever its width, until its maximum is raised.
  const std::string long_vector = "\1\0\0"s + std::string(0x10000, 'a');
  DataStreamVector vector(3, 0xFFFFFF);
  DataStreamByteArray source(AsBytes(long_vector));
  EXPECT_EQ(TrapFrame::Run([&] { vector.ReadFrom(source); }), STATUS_BAD_ARGUMENT);
  vector.SetMaximum(0xFFFFFF);
  // The second read has to begin at the length again, not where the refused one stopped.
  source.Rewind();
  ASSERT_EQ(TrapFrame::Run([&] { vector.ReadFrom(source); }), STATUS_OK);
  EXPECT_EQ(vector.PayloadLength(), 0x10000u);
}

TEST(DataStreamByteArray, GrowsFromItselfAndRespectsAFixedSize) {
  DataStreamByteArray array(AsBytes("0123456789"));
  // The appended bytes lie in the array's own storage, which may move as it grows.
  array.Append(array.Data());
  array.Append(array.Data());
  array.Resize(12);
  // The two new bytes are zeros, not the digits that were cut off just before.
  array.Resize(14);
  EXPECT_EQ(AsText(array.Data()), "012345678901\0\0"sv);
  array.SetFixedSize(15);
  array.Append(AsBytes("xyz"));
  EXPECT_TRUE(array.IsComplete());
  std::array<uint8_t, 16> buffer;
  // The buffer has room for 16, so the 15 bytes are copied but, falling short of the request, stay
  // unread.
  EXPECT_EQ(array.ReadData(buffer, ReadMode::ConsumeIfWhole), 15u);
  EXPECT_EQ(array.Unread().size(), 15u);
}

}  // namespace
}  // namespace torvi
