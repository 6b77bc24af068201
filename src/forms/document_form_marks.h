#pragma once

#include <initializer_list>
#include <memory>

namespace torvi {

class FormObject;
class HtmlElement;
class RadioGroupTables;

/// What the forms code remembers about one document. The document clears the elements when they leave it.
struct DocumentFormMarks {
  DocumentFormMarks();
  ~DocumentFormMarks();
  DocumentFormMarks& operator=(DocumentFormMarks&&);

  FormObject* focused_form_object = nullptr;
  HtmlElement* default_button = nullptr;
  HtmlElement* autofocus_element = nullptr;  ///< Focused as soon as it has a form object.
  HtmlElement* submitting_element = nullptr;
  HtmlElement* validating_element = nullptr;
  HtmlElement* search_match_element = nullptr;  ///< The control in which find-in-page last matched.
  unsigned change_counter = 0;
  bool validation_message_armed = false;  ///< The first invalid control of a submitted form may show its message.
  bool untouched = true;                  ///< The user has changed no value.
  bool submitted = false;
  bool seeding = false;
  bool has_password_controls = false;
  bool validation_message_shown = false;
  std::unique_ptr<RadioGroupTables> radio_groups;  ///< Made when the first radio button joins a group.

  void Forget(const HtmlElement& element) {
    for (HtmlElement** mark :
         {&default_button, &autofocus_element, &submitting_element, &validating_element, &search_match_element}) {
      if (*mark == &element) *mark = nullptr;
    }
  }
};

}  // namespace torvi
