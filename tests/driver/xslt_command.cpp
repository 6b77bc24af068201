/*
 * Applies an XSLT stylesheet to a local XML file as a command of the driver. The arguments are
 * checked first, then an engine is started, and one loader parses both files and hands out their
 * trees. The same loader is given to the transformer, so documents that the stylesheet asks for by
 * URL take the same path through parsing. The result is collected in a serializer and printed only
 * after the whole transformation has succeeded.
 */
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "document/logical_document.h"
#include "document/tree/logical_tree_accessor.h"
#include "driver/command.h"
#include "driver/running_engine.h"
#include "driver/xml_file.h"
#include "foundation/core/message_loop.h"
#include "text/encodings/char_converter.h"
#include "url/url_api.h"
#include "xslt/engine/xslt_engine.h"

namespace torvi::driver {
namespace {

/// Parses local files into documents and keeps them, with their trees, for the whole run.
class FileLoader final : public XsltDocumentLoader {
 public:
  XmlTreeAccessor* LoadTree(XsltResource, const Url& url) override { return Load(PathOf(url)); }

  /// The local file that a file: URL names; other schemes are not read.
  static std::string PathOf(const Url& url) {
    const std::string address = ToUtf8(url.UniName());
    const std::string_view path = url.Path();
    if (!address.starts_with("file:")) return {};
    std::string decoded;
    for (size_t i = 0; i < path.size(); ++i) {
      // An escape is decoded only when two hex digits follow: "a%20b" gives "a b", while a
      // trailing "%4" is copied as it stands.
      if (path[i] == '%' && i + 2 < path.size() && std::isxdigit(path[i + 1]) && std::isxdigit(path[i + 2])) {
        decoded += static_cast<char>(std::stoi(std::string(path.substr(i + 1, 2)), nullptr, 16));
        i += 2;
      } else {
        decoded += path[i];
      }
    }
    return decoded;
  }

  XmlTreeAccessor* Load(const std::string& path) { return Load(path, UrlFor(path)); }

  XmlTreeAccessor* Load(const std::string& path, const Url& url) {
    const std::optional<WideString> text = ReadXmlFile(path);
    if (!text) return nullptr;
    Loaded loaded;
    loaded.document = std::make_unique<LogicalDocument>(nullptr);
    loaded.document->ForceSyntax(DocumentSyntax::Xml);
    loaded.document->LoadData(url, *text, false);
    LogicalDocument& document = *loaded.document;
    RunMessagesUntil([&] { return document.IsParsed(); }, 10000);
    // A document that offers to be parsed again as HTML counts as not well-formed; returning here
    // drops it before it is stored.
    if (document.CanReparseAsHtml()) return nullptr;
    XmlTreeNode start{};
    if (IsError(document.CreateTreeAccessor(nullptr, nullptr, nullptr, loaded.tree, start))) return nullptr;
    loaded_.push_back(std::move(loaded));
    // The trees live on the heap, so pointers returned earlier stay valid when the vector grows
    // and moves its entries.
    return loaded_.back().tree.get();
  }

  static Url UrlFor(const std::string& path) {
    return UrlApi::GetFileUrl(FromUtf8(std::filesystem::absolute(path).string()));
  }

 private:
  // Members are destroyed in reverse order, so the tree goes before the document that made it.
  struct Loaded {
    std::unique_ptr<LogicalDocument> document;
    std::unique_ptr<LogicalTreeAccessor> tree;
  };
  std::vector<Loaded> loaded_;
};

/// Transforms SOURCE with STYLESHEET and prints the serialized result.
ExitCode TransformFiles(Arguments arguments) {
  if (arguments.size() < 2) return ExitCode::BadUsage;
  std::vector<XsltParameter> parameters;
  // Options come in threes after the two files: with five arguments, index 2 needs index 4 and
  // passes; with four it is bad usage.
  for (size_t i = 2; i < arguments.size(); i += 3) {
    if (arguments[i] != "--param" || i + 2 >= arguments.size()) return ExitCode::BadUsage;
    // Each value is passed as a string, so 3 reaches the stylesheet as "3", not as a number.
    parameters.push_back({{u"", FromUtf8(arguments[i + 1])}, XPathValue::String(FromUtf8(arguments[i + 2]))});
  }
  // Declared before the loader, so that the loaded documents are destroyed while the engine still
  // exists.
  const RunningEngine engine(EngineScope::Documents);
  FileLoader loader;
  // Each file's address is worked out once, for its parsing and for the transformation.
  const Url stylesheet_url = FileLoader::UrlFor(arguments[0]);
  XmlTreeAccessor* stylesheet = loader.Load(arguments[0], stylesheet_url);
  if (!stylesheet) return Refuse("cannot parse " + arguments[0]);
  const Url source_url = FileLoader::UrlFor(arguments[1]);
  XmlTreeAccessor* source = loader.Load(arguments[1], source_url);
  if (!source) return Refuse("cannot parse " + arguments[1]);

  XsltEngine transformer(loader);
  if (IsError(transformer.Compile(*stylesheet, stylesheet_url))) return Refuse(ToUtf8(transformer.error()));
  XsltSerializer serializer(transformer.output());
  const Status status = transformer.Transform(*source, source_url, parameters, serializer);
  if (IsError(status)) return Refuse(ToUtf8(transformer.error()));
  // The bytes are in the encoding that the declaration names; what it lacks becomes character references.
  const std::string encoding = ToUtf8(transformer.output().encoding);
  std::unique_ptr<CharEncoder> encoder = encoding.empty() ? nullptr : CreateCharsetEncoder(encoding);
  // Text output has no markup, so a character reference would show up there literally.
  if (encoder && serializer.method() != XsltOutputMethod::Text) encoder->SetEntityMode(true);
  // Without an encoder, because no encoding is named or none could be created for it, the result
  // is written as UTF-8.
  std::cout << (encoder ? std::string(encoder->Encode(serializer.result())) : ToUtf8(serializer.result()));
  return ExitCode::Success;
}

const Command kXslt("xslt", "STYLESHEET SOURCE [--param NAME VALUE]...", TransformFiles);

}  // namespace
}  // namespace torvi::driver
