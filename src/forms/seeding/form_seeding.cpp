// The seed resources of forms and lists: queued, loaded when they come from the document's own server, and applied.

#include "forms/seeding/form_seeding.h"

#include <algorithm>

#include "document/attributes/attr_value.h"
#include "document/document_context.h"
#include "document/document_load_progress.h"
#include "document/document_load_state.h"
#include "document/document_rendering.h"
#include "document/document_script_host.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "forms/document_forms.h"
#include "forms/form_elements.h"
#include "forms/seeding/form_data_loader.h"
#include "network/http/http_response_reader.h"
#include "url/url.h"
#include "url/url_data_descriptor.h"

namespace torvi {
namespace {

using enum ElementType;

// Posted by FormSeedApply, when the address of an arrived resource turns out to be foreign.
constexpr char16_t kForeignValues[] =
    u"Will not replace form values with data from another domain.\n\nDocument wanted to get form values from ";
// Posted by FormSeedApplyAll, with the first foreign address in a form's chain of redirections.
constexpr char16_t kRedirectedAway[] =
    u"Will not load form seed data from other domains.\n\nDocument wanted to load a resource that was redirected to ";
// Posted by FormSeedStart for a resource that is never requested, either as foreign or because the
// load was refused.
constexpr char16_t kForeignSeed[] = u"Will not load form seed data from other domains.\n\nDocument wanted to load ";
/// Redirections that a seed may go through.
constexpr int kMaxRedirections = 20;

/// The seed resources of one element, and the readers of those that have arrived.
class FormSeedQueue final : public AttrObject {
 public:
  // One resource waiting its turn. `started` keeps a second FormSeedStart from requesting it
  // again, and FormSeedApplyPending stops at an entry that lacks it.
  struct Entry {
    Url url;
    bool started = false;
  };

  // In the order they were asked for, which is also the order in which a list applies them.
  std::vector<Entry> entries;
  // Only readers whose parser has not finished need to stay here, as destroying one would end its
  // parsing.
  std::vector<std::unique_ptr<FormDataLoader>> loaders;
};

// Null for an element that never had a queue. The attribute owns the object, so callers must not
// keep the pointer across changes to it.
FormSeedQueue* QueueOf(const HtmlElement& element) {
  return element.GetObjectAttr<FormSeedQueue>(InternalAttr::FormSeedList);
}

FormSeedQueue& MakeQueue(HtmlElement& element) {
  if (FormSeedQueue* queue = QueueOf(element)) return *queue;
  element.SetAttr(InternalAttr::FormSeedList, AttrValue::Object(std::make_unique<FormSeedQueue>()));
  // Read back from the attribute, because ownership of the new queue has passed to it.
  return *QueueOf(element);
}

bool IsOwnServer(const DocumentRendering& document, const Url& url) {
  // A data: URL carries its content within itself and has no server to compare.
  if (url.GetScheme() == SchemeType::Data) return true;
  const ServerName* server = url.GetServerName();
  // Compares the ServerName objects by address. A URL without a server name never matches, even if
  // the document has none either.
  return server && server == document.GetUrl().GetServerName();
}

/// Whether every address from `url` to the end of its redirections is the document's server or a data: URL; the
/// first that is not is given back.
std::optional<Url> LeavesOwnServer(const DocumentRendering& document, const Url& url) {
  Url each = url;
  // Starts with `url` itself, so for A to B to C all three are checked. One foreign address is
  // enough, even if a later one is back on the document's server.
  for (int hops = 0; !each.IsEmpty() && hops <= kMaxRedirections; ++hops, each = each.GetRedirectTarget())
    if (!IsOwnServer(document, each)) return each;
  return std::nullopt;
}

// Accepts "text/xml" and "application/xhtml+xml" but not "text/html". The match is on the end of
// the string, so parameters must not follow the type.
bool IsXmlType(std::string_view mime_type) { return mime_type.ends_with("/xml") || mime_type.ends_with("+xml"); }

// A failed load counts as ended, so a broken resource does not hold up those behind it. The state
// is read at the end of the redirections.
bool HasEnded(const Url& url) { return url.Final().IsLoaded() || url.Final().GetLoadStatus() == LoadStatus::Failed; }

/// Checks one loaded resource and gives it to a reader.
Status FormSeedApply(DocumentParts& document, HtmlElement& element, const Url& url) {
  const bool is_form = element.IsMatchingType(Form);
  // A form takes seed values once. FormSeedStart and FormLoadReplacementValues clear the mark to
  // allow another round, and lists have no such limit.
  if (is_form && element.GetBoolAttr(InternalAttr::FormSeeded)) return STATUS_OK;
  // Set before the checks below, so a reply they turn down uses up the form's turn as well.
  if (is_form) element.SetAttr(InternalAttr::FormSeeded, AttrValue::Bool(true));
  if (url.IsEmpty()) return STATUS_OK;
  const DocumentContext context(&document);
  // FormSeedStart checked only the address it requested. The redirections are known now that the
  // resource is here.
  if (const std::optional<Url> away = LeavesOwnServer(*context.rendering, url)) {
    context.scripts->PostConsoleMessage(Concat(kForeignValues, url.UniName()));
    return STATUS_OK;
  }
  const Url final = url.Final();
  // Only HTTP and HTTPS have a response code to judge, so data: URLs skip this test. Not Modified
  // is accepted because the cached copy is then current.
  const SchemeType scheme = final.GetScheme();
  if ((scheme == SchemeType::Http || scheme == SchemeType::Https) && final.HttpResponseCode() != kHttpOk &&
      final.HttpResponseCode() != kHttpNotModified)
    return STATUS_OK;
  if (!IsXmlType(final.MimeType())) return STATUS_ERROR;

  std::unique_ptr<UrlDataDescriptor> reader = url.GetDescriptor({});
  if (!reader) return STATUS_OK;
  WideString text;
  // Growing the text can raise when memory runs out, and the trap turns that into a status for the
  // caller.
  RETURN_IF_ERROR(TrapFrame::Run([&] {
    for (bool more = true; more;) {
      reader->RetrieveData(more);
      text += reader->Text();
      reader->ConsumeText(reader->Text().size());
      // More is promised but nothing is stored yet. The loop ends with the text so far, as it
      // would otherwise spin without progress.
      if (more && !reader->HasStoredData()) break;
    }
  }));
  auto loader = std::make_unique<FormDataLoader>(document, element,
                                                 is_form ? FormDataLoader::Mode::Form : FormDataLoader::Mode::List);
  RETURN_IF_ERROR(loader->Feed(text, final));
  FormSeedQueue& queue = MakeQueue(element);
  // Readers that finished since the last call are dropped here, on the next arrival.
  std::erase_if(queue.loaders, [](const auto& each) { return each->IsDone(); });
  // Feed may already have applied everything, in which case the loader can go. Otherwise the queue
  // keeps it until its parser is done.
  if (!loader->IsDone()) queue.loaders.push_back(std::move(loader));
  return STATUS_OK;
}

/// Applies the loaded front of a list's queue. False while an entry still waits for its data.
bool FormSeedApplyPending(DocumentParts& document, HtmlElement& element) {
  FormSeedQueue* queue = QueueOf(element);
  if (!queue) return true;
  while (!queue->entries.empty()) {
    const FormSeedQueue::Entry& front = queue->entries.front();
    // Only the front is looked at, so a second resource that arrives first waits and the options
    // keep their order.
    if (!front.started || !HasEnded(front.url)) return false;
    // Copied because erasing the entry ends the life of `front`.
    const Url url = front.url;
    queue->entries.erase(queue->entries.begin());
    // A resource that cannot be used is skipped, and the next one still gets its turn.
    IgnoreStatus(FormSeedApply(document, element, url));
    // Applying changes the element and may touch its attributes, so the queue is looked up afresh.
    queue = QueueOf(element);
    if (!queue) return true;
  }
  return true;
}

}  // namespace

void FormSeedFromDataAttribute(DocumentParts& document, HtmlElement& element) {
  const Url url = element.GetUrlAttr(HtmlAttr::Data);
  if (url.IsEmpty()) return;
  MakeQueue(element).entries.push_back({url});
  // A form starts loading at once, while a list only queues its resource until FormSeedStart is
  // called for it.
  if (element.IsMatchingType(Form)) FormSeedStart(document, element);
}

void FormSeedStart(DocumentParts& document, HtmlElement& element) {
  FormSeedQueue* queue = QueueOf(element);
  if (!queue) return;
  const DocumentContext context(&document);
  // While this is set, FormSeedOnLoaded sends each arrival through FormSeedApplyAll, which keeps
  // the order between lists and forms.
  context.forms->GetMarks().seeding = true;
  // The addresses are copied out first, so the loop that loads them does not depend on the queue
  // staying unchanged.
  std::vector<Url> urls;
  for (FormSeedQueue::Entry& entry : queue->entries) {
    if (entry.started) continue;
    entry.started = true;
    urls.push_back(entry.url);
  }
  bool some_loaded = false;
  for (const Url& url : urls) {
    if (url.IsEmpty()) break;
    if (IsOwnServer(*context.rendering, url)) {
      // Lets a form that was filled before accept the values of this new resource.
      element.RemoveAttr(InternalAttr::FormSeeded);
      if (url.IsLoaded()) {
        some_loaded = true;
        continue;
      }
      const InlineLoadResult result = context.rendering->LoadInline(url, InlineKind::FormSeed, element);
      if (result == InlineLoadResult::Loaded) some_loaded = true;
      // A refused load falls through to the same console message as a foreign address.
      if (result != InlineLoadResult::Refused) continue;
    }
    context.scripts->PostConsoleMessage(Concat(kForeignSeed, url.UniName()));
  }
  // With the document already loaded, nothing later would apply a resource that was at hand at
  // once, so it is done here.
  if (some_loaded && context.loading->GetLoadProgress().IsLoaded()) FormSeedApplyAll(document);
}

void FormStartDataLoad(DocumentParts& document, HtmlElement& element) {
  // Without this, FormSeedApplyAll would pass over a form it has already dealt with.
  element.RemoveAttr(InternalAttr::FormSeedDone);
  FormSeedFromDataAttribute(document, element);
  // Forms were already started by the call above, so only lists are started here.
  if (!element.IsMatchingType(Form)) FormSeedStart(document, element);
}

void FormSeedOnLoaded(DocumentParts& document, HtmlElement& element, const Url& url) {
  const DocumentContext context(&document);
  if (!context.logical_document) return;
  // Outside a seeding round there is no order to keep, and the single reply is applied directly.
  if (context.forms->GetMarks().seeding) return FormSeedApplyAll(document);
  if (url.Final().GetLoadStatus() != LoadStatus::Failed) IgnoreStatus(FormSeedApply(document, element, url));
}

void FormSeedApplyAll(DocumentParts& document) {
  const DocumentContext context(&document);
  HtmlElement* root = context.rendering->GetDocRoot();
  // Values wait for the controls that they fill; the end of the load comes back here.
  if (!root || !context.loading->IsParseComplete()) return;
  // The elements are collected before anything is applied, since applying inserts and removes
  // options in the very tree being walked.
  std::vector<HtmlElement*> lists;
  std::vector<HtmlElement*> forms;
  for (HtmlElement& element : ActualSubtree(*root)) {
    if (element.IsAnyOf(Select, Datalist)) lists.push_back(&element);
    if (element.IsMatchingType(Form) && element.HasAttr(HtmlAttr::Data) &&
        !element.GetBoolAttr(InternalAttr::FormSeedDone))
      forms.push_back(&element);
  }
  // Lists come before forms, because a form's value can only select an option that is already
  // there. If a list still waits, the seeding mark stays set and the next arrival tries again.
  for (HtmlElement* list : lists)
    if (!FormSeedApplyPending(document, *list)) return;
  for (HtmlElement* form : forms) {
    const Url url = form->GetUrlAttr(HtmlAttr::Data);
    if (const std::optional<Url> away = url.IsEmpty() ? std::nullopt : LeavesOwnServer(*context.rendering, url)) {
      context.scripts->PostConsoleMessage(Concat(kRedirectedAway, away->UniName()));
    } else if (!url.IsEmpty() && !HasEnded(url)) {
      // Waits for this form's data. The forms before it carry the done mark, so the next pass does
      // not fill them twice.
      return;
    } else if (url.Final().IsLoaded()) {
      IgnoreStatus(FormSeedApply(document, *form, url));
    }
    // Also reached for an empty, foreign or failed resource, so such a form is not tried again
    // until FormStartDataLoad clears the mark.
    form->SetAttr(InternalAttr::FormSeedDone, AttrValue::Bool(true));
  }
  // Reached only when no list or form is waiting any more.
  context.forms->GetMarks().seeding = false;
}

Status FormLoadReplacementValues(DocumentParts& document, HtmlElement& form, const Url& request) {
  // Otherwise FormSeedApply would ignore the reply for a form that was seeded before.
  form.RemoveAttr(InternalAttr::FormSeeded);
  // A result of Loaded means the data is at hand, so it is applied within this call. Any other
  // result applies nothing here and still returns STATUS_OK.
  if (DocumentContext(&document).rendering->LoadInline(request, InlineKind::FormSeed, form, {.load_now = true}) ==
      InlineLoadResult::Loaded)
    FormSeedOnLoaded(document, form, request);
  return STATUS_OK;
}

}  // namespace torvi
