#pragma once

#include <memory>
#include <string_view>

#include "foundation/files/file_object.h"
#include "foundation/files/safe_write_file.h"

namespace torvi {

class CharDecoder;
class CharEncoder;

/// How a text file's charset is found from its first block.
enum class CharsetSource {
  HtmlMeta,  // these three fall back to ISO 8859-1
  XmlDeclaration,
  CssRule,
  CharsetLine,  // these two to the system's charset
  ByteOrderMark,
  Utf8,
};

/// Reads a file as UTF-16, a block at a time.
class TextFileReader {
 public:
  TextFileReader();
  ~TextFileReader();

  /// Opens `file`, which must outlive the reader and is closed with it. `strip_mark` drops a leading U+FEFF.
  Status Open(FileBase& file, CharsetSource source, bool strip_mark);
  bool IsValid() const { return file_ && !failed_; }
  bool MoreData() const { return IsValid() && !finished_; }
  /// The next text, which may be empty; valid until the next call.
  WideView GetData();
  /// All the rest.
  Status ReadAll(WideString& text);

 private:
  Status ReadBlock();

  FileBase* file_ = nullptr;
  std::unique_ptr<CharDecoder> decoder_;
  NarrowString bytes_;  // read and not yet decoded
  WideString text_;
  bool strip_mark_ = false;
  bool finished_ = false;
  bool failed_ = false;
};

/// Writes UTF-16 text to a file in a chosen charset. The file keeps what it held until `Close` has written all of it.
class TextFileWriter {
 public:
  TextFileWriter();
  ~TextFileWriter();

  Status Open(WideView path, std::string_view charset);
  /// Raises a failed write.
  void WriteText(WideView text);
  Status Close();

 private:
  Status Flush(bool last);

  std::unique_ptr<SafeWriteFile> file_;
  std::unique_ptr<CharEncoder> encoder_;
  WideString staged_;
};

}  // namespace torvi
