// RegExp: alternatives, quantifiers, backreferences, lookahead, assertions, classes, lastIndex, exec results
// and the constructor.
cases([
  // A search passes by the places where no match can begin: what each alternative, an optional or repeated start, a
  // class or a folded letter lets begin one.
  "'xxAGGGTAAAyy tttaccct'.match(/agggtaaa|tttaccct/ig)", ["AGGGTAAA", "tttaccct"],
  "var s = new Array(30).join('acgtTGCA'); (s + 'tttaccct' + s + 'AGGGTAAA' + s + 'agggtaa').match(/agggtaaa|tttaccct/ig)",
  ["tttaccct", "AGGGTAAA"],
  "[/a?b/.exec('--b--ab').index, /(?:ab){0,2}c/.exec('xxabc').index, /(?:x|yz)+w/.exec('aayzxw')[0]]", [2, 2, "yzxw"],
  "[/[^a]x/.exec('aax bx').index, /[\u00e9]t/i.exec('x\u00c9t').index, /.b/.exec('\\nab').index]", [4, 1, 1],
  "[/\u00e9/i.test('\u00c9'), /K/i.exec('--k').index, /(?=a)ab|c/.exec('xcab').index, /\\bz/.exec('az z').index]", [true, 2, 1, 3],
  "'aXbxc'.replace(/x/gi, '-')", "a-b-c",
  "[/(?!b)\\w/.exec('bba').index, /^b/m.exec('a\\nb').index, /\\Bb/.exec('b ab').index, /(?=.a)\\w/.exec('-xa').index]", [2, 2, 3, 1],
  "'one two, three'.replace(/\\b\\w+\\b/g, function (w) { return w.length; })", "3 3, 5",
  // A pattern that never gives back a unit, from lastIndex, at the start only, and over a subject of many slices.
  "var r = /\\w+/y; r.lastIndex = 1; [r.exec('ab cd')[0], r.lastIndex, r.exec('ab cd'), r.lastIndex]", ["b", 2, null, 0],
  "var r = /\\b\\w+\\b/g; r.lastIndex = 1; [r.exec('ab c\u00e9d')[0], r.lastIndex, r.exec('ab c\u00e9d')[0], r.lastIndex]",
  ["c", 4, "d", 6],
  "[' a1 '.replace(/\\s+$/, '|'), 'AbD aBc'.replace(/\\b[a-c]+\\b/gi, '-'), 'x\\n12\\ny'.replace(/^\\d+$/m, '$&$&$$')]",
  [" a1|", "AbD -", "x\n1212$\ny"],
  "new Array(5001).join('ab, ').replace(/\\b\\w+\\b/g, function (w) { return w.length; }).slice(-9)", "2, 2, 2, ",
  "var s = new Array(20001).join('a1'); [s.match(/\\b\\d+/g), (s + ' 7 8').match(/\\b\\d+/g), (s + '-').replace(/\\d+\\b/, '!').slice(-3)]",
  [null, ["7", "8"], "a!-"],
  // A repetition gives back what it took only where what follows could then match: not past a unit it could have
  // taken (folded, or beyond ASCII), the end, or a word boundary inside a run of word units.
  "[/\\w+\\w/.exec('abc')[0], /[a-z]*c/.exec('abcd')[0], /[a-z]+K/i.exec('abck')[0], /[\u00e0-\u00ff]+\u00e9/.exec('\u00e0\u00e9\u00e9')[0]]",
  ["abc", "abc", "abck", "\u00e0\u00e9\u00e9"],
  "[/\"[^\"]*\"/.exec('x\"ab\"c')[0], /a+$/.exec('aab aa').index, /[^x]+$/m.exec('ab\\ncdx')[0], /.+$/m.exec('ab\\ncd')[0]]",
  ["\"ab\"", 4, "ab", "ab"],
  "['ab cd'.match(/\\w+\\b/g), /\\W+\\b/.exec('a  b')[0], /\\w*\\b./.exec('ab c')[0], /-?\\d+/.exec('x-12')[0]]",
  [["ab", "cd"], "  ", "ab ", "-12"],
  // The same past the bounds of groups, which take nothing.
  "[/(a+)a/.exec('aaa'), /(\\w+)\\s(\\w+)/.exec('ab cd'), /([a-z]+)(\\d)/.exec('x-abc1'), /(\\d+)\\.(\\d+)$/.exec('1.22.3')]",
  [["aaa", "aa"], ["ab cd", "ab", "cd"], ["abc1", "abc", "1"], ["22.3", "22", "3"]],
  // A search from lastIndex or past an empty match begins at that place when a match can begin there.
  "var r = /b+/g; r.lastIndex = 1; [r.exec('bbb')[0], r.lastIndex, 'abab'.replace(/b*/g, '-'), 'xayb'.split(/(?=[ab])/)]",
  ["bb", 3, "-a--a--", ["x", "ay", "b"]],
  "var r = /^a|b/gm, found = []; while (r.test('ab\\na')) found.push(r.lastIndex); found", [1, 2, 4],
  // A global match and a split by a pattern, over subjects long enough to take several slices.
  "var r = /a(b)?/g; r.lastIndex = 3; ['xabab a'.match(r), r.lastIndex, 'aaa'.match(/a*?/g), 'abc'.match(/x/g)]",
  [["ab", "ab", "a"], 0, ["", "", "", ""], null],
  "var s = new Array(3001).join('xy'); [s.match(/y/g).length, s.split(/x/).length, s.split(/(x)/).length]", [3000, 3001, 6001],
  "['a1b22c'.split(/(\\d)+/), 'abc'.split(/(?:)/), 'a,b,,c'.split(/,/, 2), 'a1b2c3'.split(/(\\d)/, 3)]",
  [["a", "1", "b", "2", "c"], ["a", "b", "c"], ["a", "b"], ["a", "1", "b"]],
  "['ab'.split(/a*?/), 'ab'.split(/(x)?b/), ''.split(/x/), 'abc'.split(/b/, -1), 'a.b'.split(/\\./, '1')]",
  [["a", "b"], ["a", undefined, ""], [""], ["a", "c"], ["a"]],
  "'x1y2'.match(/(\\d)/g); RegExp.$1", "2",
  "['[a,[b'.replace(/(?:^|,)\\[/g, ''), 'a1b2c'.match(/\\d(?=[a-z])/g)]", ["ab", ["1", "2"]],
  // A way or a round that cannot begin with the unit at hand is passed by: ways that may take nothing, a start of
  // a line, folded letters and groups left out stay as they were.
  "[/(?:a|b)?c/.exec('bc')[0], /(?:a*)*b/.exec('cab').index, /(?:x|Y)+z/i.exec('xyXz')[0], /(?:^|,)a/.exec('a')[0]]",
  ["bc", 1, "xyXz", "a"],
  "/(\\d+)(?:\\.(\\d*))?(e\\d+)?/.exec('x12e5')", ["12e5", "12", , "e5"],
  "'4.5e1, -7, true'.match(/\"[^\"]*\"|true|-?\\d+(?:\\.\\d*)?(?:[eE][+\\-]?\\d+)?/g)", ["4.5e1", "-7", "true"],
  "/a|ab/.exec(\"abc\")", ["a"],
  "/((a)|(ab))((c)|(bc))/.exec(\"abc\")", ["abc", "a", "a", , "bc", , "bc"],
  "/a[a-z]{2,4}/.exec(\"abcdefghi\")", ["abcde"],
  "/a[a-z]{2,4}?/.exec(\"abcdefghi\")", ["abc"],
  "/(aa|aabaac|ba|b|c)*/.exec(\"aabaac\")", ["aaba", "ba"],
  "\"aaaaaaaaaa,aaaaaaaaaaaaaaa\".replace(/^(a+)\\1*,\\1+$/, \"$1\")", "aaaaa",
  "/(z)((a+)?(b+)?(c))*/.exec(\"zaacbbbcac\")", ["zaacbbbcac", "z", "ac", "a", , "c"],
  "/(a*)*/.exec(\"b\")", ["", ,],
  "/(a*)b\\1+/.exec(\"baaaac\")", ["b", ""],
  "/(?=(a+))/.exec(\"baaabac\")", ["", "aaa"],
  "/(?=(a+))a*b\\1/.exec(\"baaabac\")", ["aba", "a"],
  "/(.*?)a(?!(a+)b\\2c)\\2(.*)/.exec(\"baaabaac\")", ["baaabaac", "ba", , "abaac"],
  "/(a)|b/.exec(\"b\")", ["b", ,],
  "/\\b/.exec(\"ab\").index", 0,
  "/\\Bb/.exec(\"ab\")", ["b"],
  "/^a$/m.exec(\"b\\na\\nc\")", ["a"],
  "/[^a]/.exec(\"\\n\")", ["\n"],
  "/\\w+/.exec(\"_a1-\")", ["_a1"],
  "/\\W/.exec(\"a-\")", ["-"],
  "/\\d\\D/.exec(\"1a\")", ["1a"],
  "/\\s+/.exec(\"a \\t\\u00a0\\ufeffb\")[0].length", 3,
  "/\\S/.exec(\" x\")", ["x"],
  "/[\\b]/.exec(\"a\\bb\")", ["\u0008"],
  "/\\cJ/.exec(\"\\n\")", ["\n"],
  "/\\x41\\u0042/.exec(\"AB\")", ["AB"],
  "/\\0/.exec(\"\\0\")", ["\u0000"],
  "eval(\"/a\\u0000b/\").source", "a\\u0000b",
  "eval(\"/[\\\\\\u0000]/\").source", "[\\u0000]",
  "eval(\"/[\\\\\\u0000]/\").test(\"\\0\")", true,
  "/[\\d-z]+/.exec(\"1-z\")", ["1-z"],
  "/[a-]/.exec(\"-\")", ["-"],
  "/[^]/.exec(\"a\")", ["a"],
  "/a{,2}/.exec(\"a{,2}\")", ["a{,2}"],
  "/x{2}/.exec(\"xxx\")", ["xx"],
  "/a{0}/.exec(\"a\")", [""],
  "/a??/.exec(\"a\")", [""],
  "/a+?/.exec(\"aaa\")", ["a"],
  "/\\1(a)/.exec(\"aa\")", ["a", "a"],
  "/(a)\\1/i.exec(\"aA\")", ["aA", "a"],
  "/[a-z]/i.exec(\"Q\")", ["Q"],
  "/\\u0130/i.test(\"i\")", false,
  "/\u00df/i.test(\"SS\")", false,
  "/[A-Z]+/i.exec(\"abcXYZ\")", ["abcXYZ"],
  "var r = /a/g; r.exec(\"aa\"); r.lastIndex", 1,
  "var r = /a/g; r.exec(\"aa\"); r.exec(\"aa\"); r.exec(\"aa\"); r.lastIndex", 0,
  "var r = /a/; r.exec(\"aa\"); r.lastIndex", 0,
  "var r = /a/g; r.lastIndex = 5; r.test(\"aaa\") + \":\" + r.lastIndex", "false:0",
  "var r = /a/g; r.lastIndex = \"1\"; r.exec(\"aa\").index", 1,
  "var r = /(?:)/g; r.exec(\"a\"); r.lastIndex", 0,
  "/a/.exec(\"xa\").input", "xa",
  "/a/.exec(\"xa\").index", 1,
  "/a/.exec(\"xa\").length", 1,
  "RegExp(\"a\", \"g\").global", true,
  "/a/gim.ignoreCase", true,
  "/a/m.multiline", true,
  "/a/.source", "a",
  "new RegExp(\"/\").source", "/",
  "RegExp(/a/g) instanceof RegExp", true,
  "var r = /a/g; RegExp(r) === r", true,
  "var r = /a/g; new RegExp(r) === r", false,
  "new RegExp(/a/g).global", true,
  "new RegExp(/a/, \"i\")", TypeError,
  "String(new RegExp(\"\"))", "//",
  "new RegExp(undefined).source", "",
  "new RegExp(\"a\", undefined).global", false,
  "new RegExp(\"[\")", SyntaxError,
  "new RegExp(\"a\", \"x\")", /a/,
  "new RegExp(\"(\")", SyntaxError,
  "new RegExp(\")\")", SyntaxError,
  "new RegExp(\"a**\")", SyntaxError,
  "new RegExp(\"?\")", SyntaxError,
  "new RegExp(\"\\\\\")", SyntaxError,
  "new RegExp(\"a{2,1}\")", SyntaxError,
  "new RegExp(\"[b-a]\")", SyntaxError,
  "new RegExp(\"(?=a)*\")", /(?=a)*/,
  "/a/.lastIndex", 0,
  "var r = /a/; r.source = \"b\"; r.source", "a",
  "delete /a/.source", false,
  "var r = /a/g; r.lastIndex = 1; delete r.lastIndex", false,
  "var s = \"\"; for (var k in /a/g) s += k; s", "",
  "/a/.toString()", "/a/",
  "String(/\\//)", "/\\//",
  "RegExp.prototype.toString.call(/x/gi)", "/x/gi",
  "RegExp.prototype.exec.call({}, \"a\")", TypeError,
  "/a/.test()", TypeError,
  "/undefined/.test()", TypeError,
  "/null/.exec(null)", ["null"],
  "typeof RegExp.prototype.exec", "function",
  "Object.prototype.toString.call(RegExp.prototype)", "[object RegExp]",
  "/(a)?(b)/.exec(\"b\")[1]", undefined,
  "/(?:a|b)+c/.exec(\"ababc\")", ["ababc"],
  "/a(?=b)/.exec(\"ab\")", ["a"],
  "/a(?!b)/.exec(\"abac\")", ["a"],
  "/(?!a)\\w/.exec(\"ab\")", ["b"],
  "/[\\u0041-\\u005A]+/.exec(\"xABCx\")", ["ABC"],
  "/\\//.exec(\"a/b\")", ["/"],
  "/[/]/.exec(\"/\")", ["/"],
  "/^$/m.exec(\"a\\r\\nb\")", [""],
  "/^b/m.exec(\"a\\u2028b\")", ["b"],
  "/(a)|(b)/g.exec(\"xb\")", ["b", , "b"],
  "/((((((((((a))))))))))\\10/.exec(\"aa\")", ["aa", "a", "a", "a", "a", "a", "a", "a", "a", "a", "a"],
  "/[\\1]/.exec(\"\\u0001\")", ["\u0001"],
  "/(?:(a)|b)*/.exec(\"ab\")", ["ab", ,],
  "/(a|ab)(c|bcd)(d*)/.exec(\"abcd\")", ["abcd", "a", "bcd", ""],
  "\"xaaay\".match(/a{2}/g)", ["aa"],
  "/\\$/.test(\"$\")", true,
  "/^\\^/.test(\"^\")", true,
  "/[\\]]/.test(\"]\")", true,
  "/a{1}b/.exec(\"ab\")", ["ab"],
  "/(\\d{4})-(\\d{2})-(\\d{2})/.exec(\"on 2024-01-05.\")", ["2024-01-05", "2024", "01", "05"],
  "\"ab\".replace(/(?:)/g, \"-\")", "-a-b-",
  "/\\u{41}/.test(\"u{41}\")", false,
  "/\\p/.test(\"p\")", true
]);
// A function called back for each match of a replacement: the arguments it is given, however many groups, and what it
// may do meanwhile: throw, replace again inside, or move the pattern's lastIndex.
function calls(text, pattern, answer) {
  var seen = [];
  var made = text.replace(pattern, function () {
    var list = [];
    for (var i = 0; i < arguments.length; i++) list.push(arguments[i] === undefined ? "u" : arguments[i]);
    seen.push(list.join(","));
    return answer ? answer.apply(null, arguments) : "<" + arguments[0] + ">";
  });
  return made + " " + seen.join(" ");
}
var moving = /\w/g;
is([calls("ab1", /\w/g), calls("a1b22", /(\d)/g), calls("a1b22", /(\d)(\d)?/g), calls("x1y", /(\d)(\d)?(\d)?/g),
    calls("abc", /x*/g), calls("\ud83d\ude00!", /[^!]/g).length,
    calls("a-b", /\w/g, function (letter) { return letter.replace(/\w/g, function (inner) { return inner + inner; }); }),
    calls("abc", moving, function (letter) { moving.lastIndex = 0; return letter.toUpperCase(); })],
   ["<a><b><1> a,0,ab1 b,1,ab1 1,2,ab1", "a<1>b<2><2> 1,1,1,a1b22 2,2,3,a1b22 2,2,4,a1b22",
    "a<1>b<22> 1,1,u,1,a1b22 22,2,2,3,a1b22", "x<1>y 1,1,u,u,1,x1y", "<>a<>b<>c<> ,0,abc ,1,abc ,2,abc ,3,abc",
    "<\ud83d><\ude00>! \ud83d,0,\ud83d\ude00! \ude00,1,\ud83d\ude00!".length, "aa-bb a,0,a-b b,2,a-b",
    "ABC a,0,abc b,1,abc c,2,abc"]);
var thrown = 0;
try { "abc".replace(/b/g, function () { throw new Error("no"); }); } catch (error) { thrown = error.message; }
is([thrown, calls("abc", /b/g)], ["no", "a<b>c b,1,abc"]);
// Whatever the function returns is made a string, by its own methods for an object, and the search goes on after it:
// so too through a function that replaces by the same function inside, a throw partway, and a library function as the
// replacement.
var deep = function (text, n) {
  return n ? text.replace(/\w/g, function (c) { return "(" + deep(c, n - 1) + ")"; }) : text;
};
var taken = 0;
try { "abcdef".replace(/\w/g, function (c) { if (++taken == 3) throw c; return c; }); } catch (c) { taken += c; }
is(["a1b2".replace(/\d/g, function (d) { return {valueOf: function () { return 7; }, toString: function () { return "s" + d; }}; }),
    "a1b2".replace(/\d/g, function () {}), "a1b2c3".replace(/\d/g, function (d) { return d == 1 ? null : d == 2 || d * 10; }),
    deep("ab", 3), "abc".replace(/b/g, Math.max), "a1".replace(/\d/g, String), taken],
   ["as1bs2", "aundefinedbundefined", "anullbtruec30", "(((a)))(((b)))", "aNaNc", "a1", "3c"]);
// A run of units replaced by a function: what the function sees of its match through RegExp, a search that needs
// several slices to pass the runs that fail their boundary, a sticky pattern, and runs of units beyond ASCII.
var contexts = [];
var tagged = "a12b3".replace(/\d+/g, function (d, at) { contexts.push(RegExp.leftContext + at); return "<" + d + ">"; });
var far = (new Array(3001).join("a1 ") + "7 x").replace(/\b\d+\b/g, function (d) { return "<" + d + RegExp.rightContext + ">"; });
is([tagged, contexts.join(" "), far.length, far.slice(-8),
    "12a3".replace(/\d+/gy, function (d) { return "<" + d + ">"; }), "a12".replace(/\d+/y, function () { return "!"; }),
    "x\u00e0\u00e9y\u00c0".replace(/[\u00e0-\u00ff]+/g, function (run) { return run.length; }),
    "\u00c0\u00e0X\u00e0".replace(/\u00e0+/gi, function (run) { return "[" + run + "]"; })],
   ["a<12>b<3>", "a1 a12b4", 9007, " <7 x> x", "<12>a3", "a12", "x2y\u00c0", "[\u00c0\u00e0]X[\u00e0]"]);
// The same runs searched by split, match and a replacement by text, across slices and with RegExp told of each match.
var runs = new Array(3001).join("a1 ") + "7 x";
is([runs.split(/\b\d+\b/), runs.match(/\b\d+\b/g), runs.replace(/\b\d+\b/g, "[$&$']").slice(-8),
    "a12b3".replace(/\d+/g, "[$&]"), "x12y".match(/\d+/g).join() + RegExp.leftContext + RegExp.rightContext,
    "a  b c".split(/\s+/)],
   [[runs.slice(0, -3), " x"], ["7"], " [7 x] x", "a[12]b[3]", "12xy", ["a", "b", "c"]]);
// A run between word boundaries: of exactly the word units, which always ends at one, or of fewer or more units.
var angled = function (run) { return "<" + run + ">"; };
is(["ab_1 c-d".replace(/\b\w+\b/g, angled), "Ab c".replace(/\b\w+\b/gi, angled), "12a 3".replace(/\b\d+\b/g, angled),
    "a\u00e9 b".replace(/\b[\w\u00e9]+\b/g, angled), "ab1 cd".replace(/\b[a-z]+\b/g, angled)],
   ["<ab_1> <c>-<d>", "<Ab> <c>", "12a <3>", "<a>\u00e9 <b>", "ab1 <cd>"]);
