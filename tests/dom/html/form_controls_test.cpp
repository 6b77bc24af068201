/*
 * Runs small scripts against form controls that are built with DOM calls and compares what the
 * scripts read back, or the code of the error they raise. SetUp builds the form anew for each
 * test, and its script variables stay defined for every later Run in that test. The rows of a case
 * table therefore run in order on the same elements, and many start from the state that an earlier
 * row left. Moving, removing or adding a row can change what the rows after it should expect.
 */
#include "dom/nodes/node_test.h"

namespace torvi {
namespace {

class FormControlsTest : public NodeTest {
 protected:
  void SetUp() override {
    // The script ends in 'ok', so an exception on the way fails the assertion here and not in some
    // later case. The checkbox's type is written in capitals on purpose for the tests that read it
    // back in lower case. The image has a name but is no control: it can be reached as f.picture,
    // yet it is not counted among the form's three elements.
    ASSERT_EQ(Run(u"function add(parent, tag, attributes) { var e = document.createElement(tag);"
                  u"  for (var name in attributes) e.setAttribute(name, attributes[name]);"
                  u"  return parent.appendChild(e); }"
                  u"var f = add(document, 'form', {name: 'f'});"
                  u"var text = add(f, 'input', {name: 'who', value: 'start'});"
                  u"var box = add(f, 'input', {type: 'CHECKBOX', name: 'box'});"
                  u"var area = add(f, 'textarea', {name: 'note'}); area.appendChild(document.createTextNode('abc'));"
                  u"add(f, 'img', {name: 'picture'}); 'ok'"),
              "ok");
  }
};

TEST_F(FormControlsTest, ControlsShowTheirValuesAndStates) {
  // Once a script has written text.value, the value and the attribute part ways: 'typed' against
  // 'start'. A checkbox has no such separate value, so writing box.value changes its attribute;
  // that 'yes' is also why box.valueAsNumber is NaN further down. The second week of 1970 starts
  // on Monday 5 January, four days after the first: 4 * 86400000 = 345600000. A null valueAsDate
  // joins as an empty string, which gives the two commas at the end of that row.
  const ScriptCase cases[] = {
      {u"text.type + ',' + box.type + ',' + area.type", "text,checkbox,textarea"},
      {u"text.value + ',' + box.value + ',' + area.defaultValue", "start,on,abc"},
      {u"text.value = 'typed'; text.value + ',' + text.defaultValue + ',' + text.getAttribute('value')",
       "typed,start,start"},
      {u"box.checked = true; box.checked + ',' + box.defaultChecked + ',' + text.checked", "true,false,false"},
      {u"box.value = 'yes'; box.getAttribute('value')", "yes"},
      // The checked attribute sets the state only until the user or a script changes it.
      {u"var c = add(f, 'input', {type: 'checkbox'}); c.setAttribute('checked', ''); var first = c.checked;"
       u"c.checked = false; c.removeAttribute('checked'); c.setAttribute('checked', '');"
       u"[first, c.checked, c.defaultChecked].join()",
       "true,false,true"},
      {u"var n = add(f, 'input', {value: '12 '}); n.valueAsNumber", "12"},
      {u"n.value = '12a'; String(n.valueAsNumber)", "NaN"},
      // Where value reads the attribute, so does valueAsNumber.
      {u"[add(f, 'input', {type: 'hidden', value: '3 '}).valueAsNumber, box.valueAsNumber,"
       u" add(f, 'input', {type: 'radio', value: '-4'}).valueAsNumber].join()",
       "3,NaN,-4"},
      {u"var b = add(f, 'button', {type: 'RESET'}); b.type", "reset"},
      {u"add(f, 'input', {type: 'BUTTON'}).type", "button"},
      // Dates and times count milliseconds from 1970 in no time zone; a week from its Monday.
      {u"var d = add(f, 'input', {type: 'date', value: '1970-01-02'}); d.valueAsNumber + ',' + d.valueAsDate.getTime()",
       "86400000,86400000"},
      {u"var w = add(f, 'input', {type: 'week', value: '1970-W02'}), t = add(f, 'input', {type: 'time', value: "
       u"'00:00:01.5'}), dl = add(f, 'input', {type: 'datetime-local', value: '1970-01-02T00:00'});"
       u"[w.valueAsNumber, t.valueAsNumber, dl.valueAsNumber, dl.valueAsDate, text.valueAsDate].join()",
       "345600000,1500,86400000,,"},
      {u"var l = add(f, 'label', {}); var inner = add(l, 'select', {}); l.control == inner", "true"},
  };
  // A failed row doesn't stop the loop, so the message prints the script of each one. When several
  // fail, look at the first: the others may only have inherited its state.
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  // A page that is not shown has no focus to move, but a click still toggles a check box.
  EXPECT_EQ(Run(u"[text.focus(), text.blur(), box.checked = false, box.click(), box.checked, box.click(),"
                u" box.checked].join()"),
            ",,false,,true,,false");
  // Assigning to a read-only property raises an error here instead of being silently ignored.
  EXPECT_EQ(Code(u"area.type = 'x'"), "7");
  EXPECT_EQ(Code(u"text.form = null"), "7");
}

// Writing a text control's innerText sets its value; a caret written past a selection's end ends the selection.
TEST_F(FormControlsTest, ScriptsSetValuesAndCaretsThroughEveryProperty) {
  // The two ends of a selection give way differently. With 1 to 3 selected, writing 5 to
  // selectionStart takes the end along, so both are 5. Writing 2 to selectionEnd afterwards
  // doesn't pull the start back: the end is held at the start and both stay 5. For the text area,
  // innerText also changes defaultValue, because its default is its text content, while the
  // input's value attribute keeps 'start'.
  const ScriptCase cases[] = {
      {u"text.innerText = 'said'; text.value + ',' + text.getAttribute('value')", "said,start"},
      {u"box.innerText = 'v'; box.value", "v"},
      {u"area.innerText = 'new'; [area.value, area.innerText, area.defaultValue].join()", "new,new,new"},
      {u"area.value = 'typed'; area.innerText", "typed"},
      {u"text.value = 'abcdef'; text.setSelectionRange(1, 3); text.selectionStart = 5;"
       u"text.selectionStart + ',' + text.selectionEnd",
       "5,5"},
      {u"text.selectionEnd = 2; text.selectionStart + ',' + text.selectionEnd", "5,5"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
}

// A control's list and templates are the elements that its attributes name by id; the form's template elements
// take in the controls of its repetition templates, which its elements leave out.
TEST_F(FormControlsTest, ControlsFindTheListsAndTemplatesTheyName) {
  // The input named 'row' sits inside the repetition template, so it is the control that tells
  // templateElements from elements. The paragraph 'plain' is there as an element that exists but
  // is neither a list nor a repetition template.
  ASSERT_EQ(Run(u"var dl = add(document.documentElement, 'datalist', {id: 'dl'}); add(dl, 'option', {value: 'x'});"
                u"add(dl, 'option', {value: 'y'}); var t = add(f, 'div', {id: 't', repeat: 'template'});"
                u"var inside = add(t, 'input', {name: 'row'}); add(document.documentElement, 'p', {id: 'plain'});"
                u"var sel = add(f, 'select', {id: 'sel'}); 'ok'"),
            "ok");
  // A select serves as a list as well as a datalist does, but a paragraph gives null. The template
  // property returns whatever element the id names, even the paragraph, whereas htmlTemplate
  // returns it only if it is a repetition template. The counts 7 and 6 differ by the 'row' input.
  const ScriptCase cases[] = {
      {u"text.setAttribute('list', 'dl'); text.list == dl", "true"},
      {u"text.setAttribute('list', 'sel'); text.list == sel", "true"},
      {u"text.setAttribute('list', 'plain'); String(text.list)", "null"},
      {u"String(text.selectedOption) + ',' + String(box.htmlTemplate) + ',' + String(box.template)", "null,null,null"},
      {u"text.setAttribute('template', 't'); [text.template == t, text.htmlTemplate == t].join()", "true,true"},
      {u"text.setAttribute('template', 'plain'); [text.template.tagName, String(text.htmlTemplate)].join()", "P,null"},
      {u"var b = add(f, 'button', {template: 't'}); b.htmlTemplate == t", "true"},
      {u"var all = f.templateElements; [all.length, f.elements.length, all == f.templateElements].join()", "7,6,true"},
      {u"[f.templateElements.row == inside, typeof f.elements.row].join()", "true,undefined"},
      {u"var o = dl.options; [o.length, o[1].value, o == dl.options].join()", "2,y,true"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  EXPECT_EQ(Code(u"f.templateElements = null"), "7");
  EXPECT_EQ(Code(u"text.template = null"), "7");
}

TEST_F(FormControlsTest, NumberInputsStepUpAndDown) {
  ASSERT_EQ(Run(u"var n = add(f, 'input', {type: 'number', value: '5', max: '8'}); n.value"), "5");
  // The count is cut to a whole number, so stepDown(3.9) goes from 7 to 4, and a negative count
  // steps the other way. A call without a count changes nothing and raises nothing, unlike the
  // explicit 0 tested below.
  const ScriptCase cases[] = {
      {u"n.stepUp(2); n.value", "7"},
      {u"n.stepDown(); n.value", "7"},
      {u"n.stepDown(3.9); n.value", "4"},
      {u"n.stepDown(-1); n.value", "5"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  EXPECT_EQ(Run(u"try { n.stepUp(0) } catch (e) { e.code }"), "1");
  // Nine steps from 5 would give 14, past the max of 8. The step is refused as a whole: the value
  // stays 5 and is not cut to 8.
  EXPECT_EQ(Run(u"try { n.stepUp(9) } catch (e) { e.code + ' ' + n.value }"), "13 5");
  EXPECT_EQ(Run(u"try { text.stepUp(1) } catch (e) { e.code + ' ' + text.value }"), "11 start");
  // A count beyond the integers steps as far as they go, the way its sign says.
  EXPECT_EQ(Run(u"var m = add(f, 'input', {type: 'number', value: '0'}); m.stepDown(-3e9); m.value"), "2147483647");
}

TEST_F(FormControlsTest, FormsFindTheirControls) {
  // After the rename the control answers to both names: f.who, which an earlier row has already
  // read, still finds it beside f.renamed. An isindex in a detached div has no form, and its null
  // joins as the empty string after the comma.
  const ScriptCase cases[] = {
      {u"text.form == f && area.form == f", "true"},
      {u"f.elements.length + ',' + f.length + ',' + (f[1] == box) + ',' + (f.elements.note == area)", "3,3,true,true"},
      {u"(f.who == text) + ',' + (f.picture.tagName) + ',' + typeof f.nothing", "true,IMG,undefined"},
      {u"(f.item(0) == text) + ',' + (f.namedItem('box') == box)", "true,true"},
      {u"text.name = 'renamed'; (f.who == text) + ',' + (f.renamed == text)", "true,true"},
      {u"String(document.createElement('input').form)", "null"},
      {u"var ii = add(f, 'isindex', {}); [ii.form == f, add(document.createElement('div'), 'isindex', {}).form].join()",
       "true,"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  EXPECT_EQ(Code(u"f.elements = 1"), "7");
  EXPECT_EQ(Code(u"text.forms = 1"), "7");
}

// A control's forms are those that its "form" attribute names by id, or else the one around it.
TEST_F(FormControlsTest, ControlsListTheirForms) {
  // The form needs an id for the last row, since SetUp gives it only a name and the attribute
  // looks up ids. That attribute also holds an unknown id and a double space, and neither leaves a
  // gap in the list. Indexes past the end join as empty strings.
  const ScriptCase cases[] = {
      {u"var l = text.forms; [l.length, l[0] == f, l.item(0) == f, l[1], l == text.forms].join()", "1,true,true,,true"},
      {u"var loose = add(document.createElement('div'), 'input', {}).forms; [loose.length, "
       u"loose[0]].join()",
       "1,"},
      {u"f.id = 'one'; var g = add(document.documentElement, 'form', {id: 'two'});"
       u"var named = add(g, 'input', {form: 'one nothing  two'}).forms;"
       u"[named.length, named[0] == f, named[1] == g, named[2], named.item(5)].join()",
       "2,true,true,,"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
}

TEST_F(FormControlsTest, ControlsHideTheFormsPropertiesOfTheirName) {
  ASSERT_EQ(Run(u"var named = add(f, 'input', {name: 'name'}); var act = add(f, 'input', {name: 'action'});"
                u"var sub = add(f, 'input', {name: 'submit'}); add(f, 'input', {name: 'length'}); 'ok'"),
            "ok");
  // The length of 7 is the three controls from SetUp plus the four added here. It stays a number
  // although one of those four is named 'length', whereas name, action and submit give way to
  // their controls.
  const ScriptCase cases[] = {
      // Pages check `form.name.value` and call `form.action.focus()`: the control answers, not the attribute.
      {u"(f.name == named) + ',' + (f.action == act) + ',' + (f.submit == sub)", "true,true,true"},
      {u"f.getAttribute('name') + ',' + f.tagName", "f,FORM"},
      // The form's own lists keep their meaning.
      {u"f.length + ',' + typeof f.elements.item", "7,function"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
}

TEST_F(FormControlsTest, LabelsAreThoseThatNameTheControlOrHoldIt) {
  // Of the four labels, 'other' names an id that no element has and 'empty' names none at all, so
  // neither may turn up in any list. The box has no label, which shows as the empty string after
  // the last comma.
  ASSERT_EQ(
      Run(u"text.id = 'who'; add(f, 'label', {id: 'for', 'for': 'who'}); var around = add(f, 'label', {id: 'in'});"
          u"var inner = add(around, 'input', {}); add(f, 'label', {id: 'other', 'for': 'else'});"
          u"add(f, 'label', {id: 'empty', 'for': ''}); function ids(list) { var r = [];"
          u"  for (var i = 0; i < list.length; i++) r.push(list[i].id); return r.join('+'); } 'ok'"),
      "ok");
  const ScriptCase cases[] = {
      {u"ids(text.labels) + ',' + ids(inner.labels) + ',' + ids(box.labels)", "for,in,"},
      {u"[text.labels === text.labels, String(text.labels)].join()", "true,[object HTMLCollection]"},
      // The collection is live.
      {u"var kept = text.labels; add(f, 'label', {id: 'late', 'for': 'who'}); ids(kept)", "for+late"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  // The collection keeps its control alive after the control has left the document, and follows the labels' order.
  ASSERT_EQ(Run(u"f.removeChild(text); text = null; f.appendChild(document.getElementById('for')); 'ok'"), "ok");
  // The input is out of the tree and its variable is null, so of the script's variables only the
  // collection in kept still leads to it. Moving the label 'for' to the end of the form turns the
  // order round to late, for.
  Collect();
  EXPECT_EQ(Run(u"ids(kept)"), "late+for");
  EXPECT_EQ(Code(u"box.labels = null"), "7");
}

TEST_F(FormControlsTest, ValidityIsComputedAtEachRead) {
  // The object in v is fetched once and then reread, so each change to the control must show
  // through it without a new fetch. The form as a whole passes checkValidity() only because the
  // box isn't required until the row after; swapping those two rows would make it fail.
  const ScriptCase cases[] = {
      {u"var v = text.validity; v == text.validity", "true"},
      {u"text.required = true; text.value = ''; v.valueMissing + ',' + v.valid", "true,false"},
      {u"text.value = 'x'; v.valueMissing + ',' + v.valid", "false,true"},
      {u"text.setCustomValidity('bad'); v.customError + ',' + text.validationMessage + ',' + text.checkValidity()",
       "true,bad,false"},
      {u"text.setCustomValidity(null); v.customError + ',' + text.validationMessage + ',' + f.checkValidity()",
       "false,,true"},
      {u"box.required = true; box.validity.valueMissing + ',' + box.checkValidity()", "true,false"},
      // A write leaves the computed flags in place.
      {u"v.valid = false; v.customError = true; v.valid + ',' + v.customError", "true,false"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  EXPECT_EQ(Code(u"add(f, 'output', {}).setCustomValidity('x')"), "9");
  // These two methods belong to forms, so borrowing one for an input is refused.
  EXPECT_EQ(Code(u"f.dispatchFormInput.call(text)"), "7");
  EXPECT_EQ(Code(u"f.dispatchFormChange.call(text)"), "7");
}

TEST_F(FormControlsTest, RepetitionKindsAndIndexesFollowTheRepeatAttribute) {
  // The kinds read as 0 for none, 1 for a template and 2 for a block whose index is the
  // attribute's number. The word must be in lower case and the number whole, so 'TEMPLATE' and
  // '3a' both count as none. Writes go back to the attribute: kind 1 stores 'template', kind 2
  // stores '0', an index stores itself and kind 0 removes the attribute. In the fourth row,
  // 'template0' is the attribute followed by the index.
  const ScriptCase cases[] = {
      {u"var r = add(f, 'div', {repeat: 'TEMPLATE'}); r.repetitionType", "0"},
      {u"r.setAttribute('repeat', '-3'); r.repetitionType + ',' + r.repetitionIndex", "2,-3"},
      {u"r.setAttribute('repeat', '3a'); r.repetitionType + ',' + r.repetitionIndex", "0,0"},
      {u"r.repetitionType = 1; r.getAttribute('repeat') + r.repetitionIndex", "template0"},
      {u"r.repetitionType = 2; r.getAttribute('repeat')", "0"},
      {u"r.repetitionIndex = 7; r.getAttribute('repeat')", "7"},
      {u"r.repetitionType = 0; r.hasAttribute('repeat')", "false"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  // The last row has removed the attribute, so r is a plain div in these calls.
  EXPECT_EQ(Code(u"r.addRepetitionBlock(null)"), "9");
  EXPECT_EQ(Code(u"r.removeRepetitionBlock()"), "9");
  EXPECT_EQ(Code(u"r.repetitionTemplate = null"), "7");
}

}  // namespace
}  // namespace torvi
