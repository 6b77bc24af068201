/*
 * Looks up the built-in schemes in one constant table, by name or by type, with a linear search
 * that returns the first match; the pointers handed out stay valid for the whole run.
 */
#include "network/names/scheme_table.h"

#include <algorithm>

namespace torvi {
namespace {

using enum SchemeType;

// Internal stands here twice, so a search by type finds only "torvi"; entries that share a type
// need the same port.
constexpr SchemeInfo kSchemes[] = {
    {"http", Http, 80},
    {"https", Https, 443},
    {"file", File},
    {"data", Data},
    {"javascript", Javascript},
    {"torvi", Internal},
    {"about", Internal},
    {"ftp", Ftp, 21},
    {"mailto", Mailto},
    {"gopher", Gopher, 70},
    {"wais", Wais, 210},
    {"news", News, 119},
    {"snews", SecureNews, 563},
    {"telnet", Telnet, 23},
    {"tn3270", Tn3270, 23},
    {"newsatt", NewsAttachment},
    {"snewsatt", SecureNewsAttachment},
    {"attachment", Attachment},
    {"email", Email},
    {"cid", ContentId},
    {"widget", Widget},
    {"mms", Mms, 1755},
    {"rtsp", Rtsp, 554},
    {"tv", Tv},
    {"tel", Tel},
};

}  // namespace

const SchemeInfo* FindBuiltInScheme(std::string_view name) {
  // The comparison is exact: "HTTP" finds nothing.
  const SchemeInfo* scheme = std::ranges::find(kSchemes, name, &SchemeInfo::name);
  return scheme == std::end(kSchemes) ? nullptr : scheme;
}

uint16_t DefaultPort(SchemeType type) {
  const SchemeInfo* scheme = std::ranges::find(kSchemes, type, &SchemeInfo::type);
  return scheme == std::end(kSchemes) ? 0 : scheme->default_port;
}

}  // namespace torvi
