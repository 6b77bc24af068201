/*
 * Walks a tree depth first and sends its nodes to a handler as events, in slices. The cursor and
 * step_ together hold the place in the walk, so a slice can end after an EndElement and the next
 * one goes on from there. A paused handler calls Resume, which posts the next slice or, on a
 * failure, ends the walk through Finish.
 */
#include "xml/content/xml_tree_feeder.h"

namespace torvi {

using Direction = XmlTreeWalker::Direction;
using Flow = XmlContentHandler::Flow;
using Kind = XmlTreeWalker::Kind;

Status XmlTreeFeeder::Feed(std::unique_ptr<XmlTreeWalker> walker, const Url& url, DoneCallback done) {
  if (walker_) return STATUS_ERROR;
  walker_ = std::move(walker);
  url_ = url;
  done_ = std::move(done);
  step_ = Step::Enter;
  walker_->Move(Direction::Parent);  // From a start element to its document, so that the entity starts before it ends.
  return RunSlice();
}

void XmlTreeFeeder::Resume(XmlOutcome outcome) { outcome == XmlOutcome::Done ? continuation_.Post() : Finish(outcome); }

Status XmlTreeFeeder::RunSlice() {
  // A posted slice can find that the walk has already ended.
  if (!walker_) return STATUS_OK;
  Flow flow = Flow::Continue;
  const Status status = TrapFrame::Run([&] { return Walk(flow); });
  if (IsError(status))
    Finish(status == STATUS_NO_MEMORY ? XmlOutcome::OutOfMemory : XmlOutcome::Failed);
  else if (flow == Flow::Pause)
    handler_.SetResume(*this);
  else
    Finish(XmlOutcome::Done);
  return status;
}

Status XmlTreeFeeder::Walk(Flow& flow) {
  while (flow == Flow::Continue) {
    if (step_ == Step::Enter) {
      bool skip = false;
      RETURN_IF_ERROR(EnterNode(skip));
      // A skipped element goes straight to Leave, so it loses its children but still gets its
      // EndElement.
      if (skip || !walker_->Move(Direction::FirstChild)) step_ = Step::Leave;
    } else if (step_ == Step::Leave) {
      RETURN_IF_ERROR(LeaveNode(flow));
      // Set before the loop sees a pause, so that the next slice looks for a sibling and does not
      // end the same element twice.
      step_ = Step::Advance;
    } else if (walker_->Move(Direction::NextSibling)) {
      step_ = Step::Enter;
    } else if (walker_->Move(Direction::Parent)) {
      step_ = Step::Leave;
    } else {
      break;
    }
  }
  return STATUS_OK;
}

Status XmlTreeFeeder::EnterNode(bool& skip) {
  using TextKind = XmlContentHandler::TextKind;
  const XmlTreeWalker::Node& node = walker_->Current();
  switch (node.kind) {
    case Kind::Document: return handler_.StartEntity(url_, info_, false);
    case Kind::Element:
      RETURN_IF_ERROR(handler_.StartElement(node.name, node.is_designated_root, skip));
      if (skip) return STATUS_OK;
      for (const XmlTokenAttribute& attribute : node.attributes) RETURN_IF_ERROR(handler_.Attribute(attribute));
      return handler_.StartElementDone();
    // An empty text counts as white space.
    case Kind::Text: return handler_.Text(XmlIsAllSpace(node.text) ? TextKind::Whitespace : TextKind::Text, node.text);
    case Kind::Cdata: return handler_.Text(TextKind::Cdata, node.text);
    case Kind::ProcessingInstruction: return handler_.ProcessingInstruction(node.name.local_part, node.text);
    default: return STATUS_OK;
  }
}

Status XmlTreeFeeder::LeaveNode(Flow& flow) {
  const Kind kind = walker_->Current().kind;
  return kind == Kind::Document ? handler_.EndEntity() : kind == Kind::Element ? handler_.EndElement(flow) : STATUS_OK;
}

void XmlTreeFeeder::Finish(XmlOutcome outcome) {
  walker_.reset();
  // done_ is emptied before the call, so a second Finish calls nothing. As walker_ is reset by
  // then too, the callback can start another Feed.
  if (const DoneCallback done = std::exchange(done_, nullptr)) done(outcome);
}

}  // namespace torvi
