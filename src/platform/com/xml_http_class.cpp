/*
 * Writes the registry entries that link the control's program ids and its class id, then registers
 * the factory that serves the class, provided that all entries are in place.
 */
#include "platform/com/xml_http_class.h"

#include <string>

#include "platform/com/com_runtime.h"
#include "platform/registry/registry.h"

namespace torvi::platform {
namespace {

/// Writes only what differs, since every start of the browser registers the class again.
Status WriteDefault(const std::string& path, const std::string& value) {
  const RegistryKey key(RegistryHive::ClassesRoot, path);
  if (key.ReadString("") == value) return STATUS_OK;
  return key.Write("", value);
}

}  // namespace

HRESULT RegisterXmlHttpClass(IClassFactory& factory, uint32_t* cookie) {
  const std::string class_id = FormatGuid(CLSID_XMLHTTP);
  bool written = IsOk(WriteDefault("CLSID\\" + class_id + "\\ProgID", std::string(kXmlHttpProgramIds[0])));
  // The call stands before `&& written`, so a failed entry does not keep the remaining ones from
  // being attempted.
  for (const std::string_view program_id : kXmlHttpProgramIds)
    written = IsOk(WriteDefault(std::string(program_id) + "\\CLSID", class_id)) && written;
  if (!written) return E_FAIL;
  return CoRegisterClassObject(CLSID_XMLHTTP, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, cookie);
}

}  // namespace torvi::platform
