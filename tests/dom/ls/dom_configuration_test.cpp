/*
 * Tests the configuration object that holds named parameters, together with the error and locator
 * objects. The fixture publishes one configuration to scripts as the global c, so a value set by a
 * script can also be read from C++. Parameter values persist from script to script within a test.
 * Refusals are told apart by exception code: one for an unknown name, one for a value of the wrong
 * type and one for a value that is not supported.
 */
#include "dom/ls/dom_configuration.h"

#include "dom/dom_core_test.h"
#include "dom/ls/ls_objects.h"

namespace torvi {
namespace {

class DomConfigurationTest : public DomCoreTest {
 protected:
  DomConfigurationTest() : runtime_(NewRuntime()) {
    // Make signals failure with a null pointer, which has to be turned into an error before the
    // object is used on the next line.
    configuration_ = DomDOMConfiguration::Make(runtime_);
    if (!configuration_) RaiseOutOfMemory();
    RaiseIfError(runtime_.GetEngineRuntime().PutName(u"c", configuration_->GetEngineObject()));
  }

  // Hides the base method of the same name so that tests need not pass the runtime.
  std::string Run(WideView source) { return DomCoreTest::Run(runtime_, source); }

  DomRuntime& runtime_;
  DomDOMConfiguration* configuration_;
};

TEST_F(DomConfigurationTest, ParametersTakeOnlyTheValuesTheirCheckAllows) {
  struct Case {
    std::u16string_view script;
    std::string_view expected;
  };
  // Names are case-sensitive, so 'Comments' is unknown and gives 8. For 'comments', false has the
  // right type but is not supported and gives 9, while 'yes' has the wrong type and gives 17.
  // canSetParameter answers false in such cases instead of throwing.
  const Case cases[] = {
      {u"c.getParameter('error-handler')", "null"},
      {u"c.getParameter('comments')", "true"},
      {u"c.getParameter('validate')", "false"},
      {u"var f = function() {}; c.setParameter('error-handler', f); c.getParameter('error-handler') === f", "true"},
      {u"c.setParameter('error-handler', null); c.getParameter('error-handler')", "null"},
      {u"try { c.setParameter('error-handler', 5) } catch (e) { e.code }", "17"},
      {u"try { c.setParameter('comments', false) } catch (e) { e.code }", "9"},
      {u"try { c.setParameter('comments', 'yes') } catch (e) { e.code }", "17"},
      {u"try { c.setParameter('schema-type', 'x') } catch (e) { e.code }", "9"},
      {u"c.setParameter('comments', true); c.getParameter('comments')", "true"},
      {u"try { c.setParameter('Comments', true) } catch (e) { e.code }", "8"},
      {u"try { c.getParameter('no-such') } catch (e) { e.code }", "8"},
      {u"[c.canSetParameter('comments', false), c.canSetParameter('comments', true),"
       u" c.canSetParameter('error-handler', {}), c.canSetParameter('Comments', true)]",
       "false,true,true,false"},
  };
  for (const Case& test : cases) EXPECT_EQ(Run(test.script), test.expected) << ToUtf8(test.script);
}

TEST_F(DomConfigurationTest, ParameterNamesIsOneReadOnlyListInOrder) {
  // The 18 names occupy indexes 0 to 17. Joining an array prints null and undefined as nothing, so
  // the three misses show as empty places; the next check pins item(99) to null.
  EXPECT_EQ(Run(u"var n = c.parameterNames; [n.length, n.item(0), n[17], n.item(99), n[18], n.item(-1)]"),
            "18,canonical-form,element-content-whitespace,,,");
  EXPECT_EQ(Run(u"[c.parameterNames.item(99) === null, c.parameterNames === c.parameterNames]"), "true,true");
  EXPECT_EQ(Run(u"[c.parameterNames.contains('validate'), c.parameterNames.contains('Validate')]"), "true,false");
  EXPECT_EQ(Run(u"try { c.parameterNames = 1 } catch (e) { e.code }"), "7");
  EXPECT_EQ(Run(u"try { c.parameterNames.length = 1 } catch (e) { e.code }"), "7");
  EXPECT_EQ(Run(u"String(c.parameterNames)"), "[object DOMStringList]");
}

TEST_F(DomConfigurationTest, AddedParametersFollowTheCommonOnes) {
  DomDOMConfiguration& configuration = *configuration_;
  // An added parameter goes behind the 18 common ones, at index 18.
  configuration.AddParameter("format-pretty-print", false, DomParameterCheck::AnyBoolean);
  EXPECT_EQ(Run(u"c.setParameter('format-pretty-print', true);"
                u"[c.parameterNames.length, c.parameterNames[18], c.getParameter('format-pretty-print')]"),
            "19,format-pretty-print,true");
  // C++ sees the value that the script just set. The error handler, null to scripts, comes back as
  // no value at all.
  EXPECT_EQ(configuration.GetValue("format-pretty-print"), std::optional<EsExportedValue>(true));
  EXPECT_EQ(configuration.GetValue("error-handler"), std::nullopt);
}

TEST_F(DomConfigurationTest, MethodsRefuseOtherObjectsAndMissingNames) {
  EXPECT_EQ(Run(u"try { c.getParameter.call({}, 'comments') } catch (e) { e.code }"), "7");
  EXPECT_EQ(Run(u"try { c.getParameter() } catch (e) { e.code }"), "6");
}

TEST_F(DomConfigurationTest, ErrorsAndLocatorsCarryTheirState) {
  EsObject* locator = nullptr;
  ASSERT_EQ(DomDOMLocator::Make(locator, runtime_, 3, 7, 40, 38, nullptr, u"http://a.test/x.xml"), STATUS_OK);
  EsObject* error = nullptr;
  ASSERT_EQ(
      DomDOMError::Make(error, runtime_, DomErrorSeverity::FatalError, u"bad tag", u"wf", nullptr, nullptr, locator),
      STATUS_OK);
  RaiseIfError(runtime_.GetEngineRuntime().PutName(u"e", error));
  // Assigning to the locator's line number is ignored without an exception, so it still reads 3.
  // An error's message, in contrast, can be overwritten, as the last check shows.
  EXPECT_EQ(Run(u"var l = e.location; l.lineNumber = 9;"
                u"[String(e), e.severity, e.message, e.type, 'relatedException' in e, e.relatedData,"
                u" String(l), l.lineNumber, l.columnNumber, l.byteOffset, l.utf16Offset, l.relatedNode, l.uri]"),
            "[object DOMError],3,bad tag,wf,false,,[object DOMLocator],3,7,40,38,,http://a.test/x.xml");
  EXPECT_EQ(Run(u"e.message = 'x'; e.message"), "x");
}

}  // namespace
}  // namespace torvi
