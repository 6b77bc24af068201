/*
 * Chooses the decoder or encoder for a charset label. The label is made canonical first, and the
 * Unicode names are settled before any table is sought. Decoders then try a single-byte table
 * before the Chinese, Japanese and Korean families, while encoders try those families first. A
 * charset that nothing can serve, or whose table is missing, gives null.
 */
#include "foundation/status.h"
#include "text/encodings/char_converter.h"
#include "text/encodings/charset_names.h"
#include "text/encodings/cjk_converters.h"
#include "text/encodings/single_byte_converters.h"
#include "text/encodings/unicode_converters.h"

namespace torvi {
namespace {

// Gives an empty table where RequireTable would raise an error.
EncodingTable FindTable(std::string_view name) {
  EncodingTableManager* manager = EncodingTableManager::TryGet();
  return manager ? manager->GetTable(name) : EncodingTable();
}

/// Hebrew and Arabic in logical order ("-i") share the table of their visual twins.
std::string_view TableName(std::string_view name) {
  return name.substr(0, name.size() - (name.ends_with("-i") ? 2 : 0));
}

std::optional<UnitSize> WideUnitSize(std::string_view name) {
  if (name.starts_with("utf-16")) return UnitSize::Utf16;
  if (name.starts_with("utf-32")) return UnitSize::Utf32;
  return std::nullopt;
}

// No value means that the name leaves the byte order open, as plain "utf-16" does.
std::optional<ByteOrder> DeclaredOrder(std::string_view name) {
  if (name.ends_with("be")) return ByteOrder::BigEndian;
  if (name.ends_with("le")) return ByteOrder::LittleEndian;
  return std::nullopt;
}

/// Makes a converter of one of two families; a missing table gives null.
template <typename Converter>
std::unique_ptr<Converter> CreateCjkConverter(std::string_view name,
                                              std::unique_ptr<Converter> (*japanese)(std::string_view),
                                              std::unique_ptr<Converter> (*others)(std::string_view)) {
  std::unique_ptr<Converter> converter;
  const Status status = TrapFrame::Run([&] {
    // The Japanese factory answers null for names that are not its own, and then the other one is
    // asked. If a table is missing, the raise leaves the converter null; other errors are passed
    // on below.
    converter = japanese(name);
    if (!converter) converter = others(name);
  });
  if (status != STATUS_NOT_FOUND) RaiseIfError(status);
  return converter;
}

}  // namespace

std::unique_ptr<CharDecoder> CreateCharsetDecoder(std::string_view label) {
  const std::string_view name = CanonicalCharsetName(label);
  if (name == "utf-8") return std::make_unique<Utf8Decoder>();
  if (name == "utf-7") return std::make_unique<Utf7Decoder>();
  if (const auto size = WideUnitSize(name)) return std::make_unique<WideUnitDecoder>(*size, DeclaredOrder(name));
  if (name == "iso-8859-1" || name == "us-ascii") {
    // Pages with these labels are nearly always written in the Windows superset.
    return std::make_unique<SingleByteDecoder>(name, FindTable("windows-1252"));
  }
  // A table that is absent or not usable for single bytes sends the name on to the multi-byte
  // families.
  if (const EncodingTable table = FindTable(TableName(name)); SingleByteDecoder::IsUsable(table))
    return std::make_unique<SingleByteDecoder>(name, table);
  return CreateCjkConverter(name, CreateJapaneseDecoder, CreateChineseOrKoreanDecoder);
}

std::unique_ptr<CharDecoder> CreateCharsetDecoderByMib(int mib) {
  return CreateCharsetDecoder(CharsetNameFromMib(mib));
}

std::unique_ptr<CharEncoder> CreateCharsetEncoder(std::string_view label, bool allow_utf16) {
  std::string_view name = CanonicalCharsetName(label);
  const std::optional<UnitSize> size = WideUnitSize(name);
  if (size && allow_utf16) return std::make_unique<WideUnitEncoder>(*size);
  // Without permission for wide output, UTF-16 and UTF-32 labels are encoded as UTF-8.
  if (size || name == "utf-8") return std::make_unique<Utf8Encoder>();
  if (name == "utf-7") return std::make_unique<Utf7Encoder>();
  // No table is passed here, whereas the decoder reads both of these labels through windows-1252.
  if (name == "iso-8859-1") return std::make_unique<SingleByteEncoder>(name, 0x100);
  if (name == "us-ascii") return std::make_unique<SingleByteEncoder>(name, 0x80);
  if (auto encoder = CreateCjkConverter(name, CreateJapaneseEncoder, CreateChineseOrKoreanEncoder)) return encoder;

  // The engine's text is in logical order.
  if (name == "iso-8859-6") name = "iso-8859-6-i";
  if (name == "iso-8859-8") name = "iso-8859-8-i";
  // TableName removes the "-i" again, so "iso-8859-8-i" uses "iso-8859-8-rev", and the renaming
  // above changes just the name that the encoder is given.
  const EncodingTable table = FindTable(NarrowString(TableName(name)) + "-rev");
  return table ? std::make_unique<SingleByteEncoder>(name, 0x80, table) : nullptr;
}

}  // namespace torvi
