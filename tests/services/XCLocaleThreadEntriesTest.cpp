/*
 * Checks by reading source text, not by running threads, that thread entries set up their own "C"
 * locale. Each source first goes through codeOnly, so words and braces in comments or literals
 * cannot mislead the later searches, while positions still match the original lines. scan then
 * works in two passes: it collects the class heads of all files and works out which classes are
 * threads, and only then looks at run() bodies and other thread starts. One test applies this to
 * the real source tree, the other to a small made-up one that proves the scan does report
 * mistakes.
 */
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <cstring>
#include <set>

/** Finds every thread the program's sources start and what each runs first: a juce::Thread
    class (directly or through bases of ours) must begin each run() it defines with its
    thread-own "C" locale, a std::thread must be started through XCLocale::XstartThread, and
    no other way of starting a thread may appear. */
namespace XCLocaleThreadEntriesDetail
{
    using Sources = std::map<std::string, std::string>;

    // What one scan gathers. The counts matter as much as the problems: a scan that recognised
    // nothing would report no problems either, so the tests also check what was seen.
    struct Findings
    {
        // Unqualified names, so two classes with the same last name in different scopes count as
        // one.
        std::set<std::string> threadClasses;
        int guardedEntries = 0;
        std::vector<std::string> problems;
    };

    /** Comments and the insides of literals blanked (lengths and line breaks kept). */
    std::string codeOnly (const std::string& text)
    {
        // Works on a copy that is overwritten in place and never shortened, so an index into the
        // result is also an index into the original text and lineOf gives the true line.
        std::string code (text);
        enum { plain, line, block, quoted, character } state = plain;

        for (size_t i = 0; i < code.size(); ++i)
        {
            // At the last character next is '\0', so none of the two-character tests can match or
            // read past the end.
            const char c = code[i], next = i + 1 < code.size() ? code[i + 1] : '\0';

            switch (state)
            {
                case plain:
                    // The R must not end a longer name: in FOOR"..." the quote opens an ordinary
                    // literal. This test also has to come before the plain quote test, because
                    // backslashes and quotes inside a raw literal have no special meaning.
                    if (c == 'R' && next == '"' && (i == 0 || ! (std::isalnum ((unsigned char) code[i - 1]) || code[i - 1] == '_')))
                    {
                        // A raw literal runs to its own delimiter.
                        const auto open = code.find ('(', i + 2);
                        // With no opening parenthesis, or no matching end, the literal is taken to
                        // run to the end of the text. The closing mark is rebuilt from the
                        // delimiter, so R"x(a)b)x" ends at )x" and not at the first parenthesis.
                        const auto close = open == std::string::npos ? code.size()
                                                                     : code.find (")" + code.substr (i + 2, open - i - 2) + "\"", open);
                        const auto last = std::min (code.size(), close == std::string::npos ? code.size() : close);

                        for (auto k = i + 2; k < last; ++k)
                            if (code[k] != '\n') code[k] = ' ';

                        // On to the closing quote; the loop steps past it.
                        i = last >= code.size() ? code.size() : last + (open - i - 2) + 1;
                    }
                    else if (c == '/' && next == '/') { state = line; code[i] = ' '; }
                    else if (c == '/' && next == '*') { state = block; code[i] = ' '; }
                    else if (c == '"') state = quoted;
                    else if (c == '\'') state = character;
                    break;
                case line:
                    // The line break ends the comment and stays in place, which keeps the line
                    // count right.
                    if (c == '\n') state = plain; else code[i] = ' ';
                    break;
                case block:
                    // Both closing characters are consumed at once, so the slash cannot be read
                    // again as the start of another comment.
                    if (c == '*' && next == '/') { code[i] = code[i + 1] = ' '; ++i; state = plain; }
                    else if (c != '\n') code[i] = ' ';
                    break;
                case quoted: case character:
                    // A backslash takes the next character with it, so an escaped quote does not
                    // end the literal. A line break after the backslash is left for the next turn,
                    // which keeps it.
                    if (c == '\\') { code[i] = ' '; if (i + 1 < code.size() && code[i + 1] != '\n') code[++i] = ' '; }
                    else if (c == (state == quoted ? '"' : '\'')) state = plain;
                    else if (c != '\n') code[i] = ' ';
                    break;
            }
        }

        return code;
    }

    // Lines count from 1: the result is one more than the number of line breaks before the
    // position. A position past the end is clamped to the end.
    int lineOf (const std::string& text, size_t position)
    {
        return 1 + (int) std::count (text.begin(), text.begin() + (std::ptrdiff_t) std::min (position, text.size()), '\n');
    }

    /** The position just past the brace that closes the one at open. */
    size_t closingBrace (const std::string& code, size_t open)
    {
        // Expects a brace at open and text already through codeOnly, since a brace in a string
        // would upset the depth. For "{ a { b } c }" the depth goes 1, 2, 1, 0 and the last brace
        // ends it; unbalanced text gives the end of the code.
        int depth = 0;

        for (size_t i = open; i < code.size(); ++i)
        {
            if (code[i] == '{') ++depth;
            else if (code[i] == '}' && --depth == 0) return i + 1;
        }

        return code.size();
    }

    // Drops the scopes: "Outer::Class" becomes "Class". Definitions, base lists and class heads
    // may qualify the same class differently, so they are matched by this last part.
    std::string lastName (std::string name)
    {
        const auto colons = name.rfind ("::");
        return colons == std::string::npos ? name : name.substr (colons + 2);
    }

    bool isNameChar (char c) { return std::isalnum ((unsigned char) c) != 0 || c == '_'; }

    size_t skipSpace (const std::string& code, size_t i)
    {
        while (i < code.size() && std::isspace ((unsigned char) code[i]) != 0)
            ++i;

        return i;
    }

    /** A (possibly qualified) name at i, and the position after it. */
    std::string nameAt (const std::string& code, size_t& i)
    {
        const auto start = i;

        // A single colon ends the name, so in "class X: public Y" the name is X, while a double
        // colon is stepped over as part of it.
        while (i < code.size() && (isNameChar (code[i]) || (code[i] == ':' && i + 1 < code.size() && code[i + 1] == ':')))
            i += code[i] == ':' ? 2 : 1;

        return code.substr (start, i - start);
    }

    /** Every position of the word (not inside a longer name) in the code. */
    std::vector<size_t> wordsAt (const std::string& code, const std::string& word)
    {
        std::vector<size_t> at;

        // The search resumes one character on, so a rejected match does not hide a later one. A
        // colon is not a name character: "ThreadPool" is found in "juce::ThreadPool" but not in
        // "ThreadPoolJob".
        for (auto i = code.find (word); i != std::string::npos; i = code.find (word, i + 1))
            if ((i == 0 || ! isNameChar (code[i - 1])) && (i + word.size() >= code.size() || ! isNameChar (code[i + word.size()])))
                at.push_back (i);

        return at;
    }

    /** A class head "class Name [final] : bases {": its name, bases and the brace's place. */
    struct Head
    {
        std::string name;
        std::vector<std::string> bases;
        // Index of the opening brace in the blanked text of the same file; closingBrace starts
        // from it.
        size_t open = 0;
    };

    // Returns only classes that have a base list and a body. Classes without bases are left out,
    // as they cannot be threads. All "class" heads come before the "struct" heads, so the result
    // is not in source order.
    std::vector<Head> headsOf (const std::string& code)
    {
        std::vector<Head> heads;

        for (const auto* keyword : { "class", "struct" })
        {
            for (const auto at : wordsAt (code, keyword))
            {
                auto i = skipSpace (code, at + std::strlen (keyword));
                Head head;
                head.name = lastName (nameAt (code, i));
                i = skipSpace (code, i);

                if (code.compare (i, 5, "final") == 0)
                    i = skipSpace (code, i + 5);

                // Here forward declarations, template parameters such as "<class T>" and classes
                // without bases drop out, because no single colon follows their name.
                if (head.name.empty() || i >= code.size() || code[i] != ':' || (i + 1 < code.size() && code[i + 1] == ':'))
                    continue;

                // A semicolon before any brace means that no class body follows.
                const auto open = code.find_first_of ("{;", i);

                if (open == std::string::npos || code[open] != '{')
                    continue;

                head.open = open;
                std::string base;
                int angle = 0;

                // Access words and template arguments are not bases.
                for (auto k = i + 1; k <= open; ++k)
                {
                    // The brace's place is read as a comma, so the last base is completed by the
                    // same branch as the others.
                    const char c = k < open ? code[k] : ',';

                    if (c == '<') ++angle;
                    else if (c == '>') --angle;
                    else if (angle == 0 && c == ',')
                    {
                        std::string last;

                        // The last word that is not an access word is the base. For " private
                        // XBase<int>, public Other" the template argument was never added to the
                        // text, so the bases are "XBase" and "Other".
                        for (const auto& token : juce::StringArray::fromTokens (juce::String (base), " \t\r\n", ""))
                            if (token.isNotEmpty() && token != "public" && token != "private" && token != "protected" && token != "virtual")
                                last = token.toStdString();

                        // juce::Thread keeps its scope because scan looks for exactly that
                        // spelling; a class of another scope that is also called Thread must not
                        // count as it.
                        if (! last.empty())
                            head.bases.push_back (last == "juce::Thread" ? last : lastName (last));

                        base.clear();
                    }
                    else if (angle == 0)
                        base += c;
                }

                heads.push_back (head);
            }
        }

        return heads;
    }

    /** The "{" of a body after "()" and its qualifiers at i, or npos. */
    size_t bodyAfterEmptyParentheses (const std::string& code, size_t i)
    {
        i = skipSpace (code, i);

        if (i >= code.size() || code[i] != '(')
            return std::string::npos;

        i = skipSpace (code, i + 1);

        if (i >= code.size() || code[i] != ')')
            return std::string::npos;

        // Accepts only override, final and noexcept between the parentheses and the brace. Calls
        // and mere declarations reach a semicolon or something else and give npos, so only
        // definitions are checked.
        for (i = skipSpace (code, i + 1); i < code.size() && isNameChar (code[i]);)
        {
            const auto word = nameAt (code, i);

            if (word != "override" && word != "final" && word != "noexcept")
                return std::string::npos;

            i = skipSpace (code, i);
        }

        return i < code.size() && code[i] == '{' ? i : std::string::npos;
    }

    // The guard must be the very first statement, since anything run before it would still use the
    // process's locale. Comments in front of it are already blanks and do no harm. The spelling is
    // compared exactly, with single spaces, but the variable may have any name.
    bool beginsWithGuard (const std::string& code, size_t brace)
    {
        const std::string guard ("const XCLocaleScope ");
        const auto first = skipSpace (code, brace + 1);
        auto i = first + guard.size();

        if (code.compare (first, guard.size(), guard) != 0)
            return false;

        nameAt (code, i);
        return i < code.size() && code[i] == ';';
    }

    // Takes the texts by path, so a test can pass sources of its own. The maps are ordered by
    // path, which makes the order of the problems repeatable.
    Findings scan (const Sources& sources)
    {
        Findings found;
        std::map<std::string, std::vector<Head>> headsByFile;
        std::map<std::string, std::string> codeByFile;
        std::map<std::string, std::set<std::string>> bases;

        // All files are read before any is checked: a base may be declared in a file that sorts
        // later, and a run() body often stands in another file than its class.
        for (const auto& [file, text] : sources)
        {
            codeByFile[file] = codeOnly (text);
            headsByFile[file] = headsOf (codeByFile[file]);

            for (const auto& head : headsByFile[file])
                bases[head.name].insert (head.bases.begin(), head.bases.end());
        }

        // Every class that reaches juce::Thread through bases of ours.
        for (bool grew = true; grew;)
        {
            grew = false;

            for (const auto& [name, of] : bases)
            {
                if (found.threadClasses.count (name) != 0)
                    continue;

                for (const auto& base : of)
                {
                    if (base == "juce::Thread" || found.threadClasses.count (base) != 0)
                    {
                        found.threadClasses.insert (name);
                        grew = true;
                        break;
                    }
                }
            }
        }

        const auto problem = [&found] (const std::string& file, const std::string& code, size_t at, const std::string& text)
        {
            found.problems.push_back (file + ":" + std::to_string (lineOf (code, at)) + ": " + text);
        };

        // Each run() body found goes through here and ends up either in the count or among the
        // problems.
        const auto check = [&] (const std::string& file, const std::string& code, size_t at, size_t brace, const std::string& what)
        {
            if (beginsWithGuard (code, brace))
                ++found.guardedEntries;
            else
                problem (file, code, at, what + " does not begin with its thread-own \"C\" locale (const XCLocaleScope cLocale;)");
        };

        for (const auto& [file, code] : codeByFile)
        {
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the path begins with the folder.
            const bool dante = file.rfind ("src/dante/", 0) == 0;

            // void Outer::Class::run() { ... } of a thread class.
            for (const auto at : wordsAt (code, "run"))
            {
                if (at < 2 || code.compare (at - 2, 2, "::") != 0)
                    continue;

                auto start = at - 2;

                // Walks back over the whole qualified name, so for "void Outer::Class::run" the
                // start is at Outer and the owner becomes Class.
                while (start > 0 && (isNameChar (code[start - 1]) || code[start - 1] == ':'))
                    --start;

                const auto owner = lastName (code.substr (start, at - 2 - start));
                const auto brace = bodyAfterEmptyParentheses (code, at + 3);

                if (brace != std::string::npos && found.threadClasses.count (owner) != 0)
                    check (file, code, start, brace, owner + "::run");
            }

            // void run() override { ... } inside a thread class's own body.
            for (const auto& head : headsByFile[file])
            {
                if (found.threadClasses.count (head.name) == 0)
                    continue;

                const auto close = closingBrace (code, head.open);

                for (const auto at : wordsAt (code, "run"))
                {
                    if (at <= head.open || at >= close)
                        continue;

                    auto before = at;

                    while (before > 0 && std::isspace ((unsigned char) code[before - 1]) != 0)
                        --before;

                    const auto brace = bodyAfterEmptyParentheses (code, at + 3);

                    // The word void must stand directly before run, which tells a definition from
                    // a use of the name. A declaration without a body is passed over here; its
                    // body is found by the search for "::run" above.
                    if (before >= 4 && code.compare (before - 4, 4, "void") == 0 && brace != std::string::npos)
                        check (file, code, at, brace, head.name + "::run");
                }
            }

            for (const auto* start : { "std::jthread", "std::async", "pthread_create", "Thread::launch", "ThreadPool", "TimeSliceThread", "HighResolutionTimer" })
                for (const auto at : wordsAt (code, start))
                    problem (file, code, at, std::string (start) + " starts a thread without its \"C\" locale: start it as a juce::Thread or through XCLocale::XstartThread");

            // In this one file a std::thread may be made directly; the checks above still apply to
            // it.
            if (file == "src/services/XCLocale.h")
                continue;

            for (const auto at : wordsAt (code, "std::thread"))
            {
                // 11 is the length of "std::thread". What follows decides the case: a parenthesis
                // or brace, with or without a name before it, makes a thread; a name and a
                // semicolon declare one; anything else, such as "std::thread::id", is ignored.
                auto i = skipSpace (code, at + 11);
                std::string member;

                if (i < code.size() && isNameChar (code[i]))
                {
                    member = nameAt (code, i);
                    i = skipSpace (code, i);
                }

                if (i < code.size() && (code[i] == '(' || code[i] == '{'))
                {
                    // The Dante stack includes nothing of ours: its one thread takes the locale itself.
                    const std::string guardedStart ("([this] { use_c_locale(); io.run(); });");

                    if (dante && member.empty() && code.compare (i, guardedStart.size(), guardedStart) == 0)
                        ++found.guardedEntries;
                    else
                        problem (file, code, at, "a std::thread made directly: start it through XCLocale::XstartThread");
                }
                else if (! member.empty() && i < code.size() && code[i] == ';')
                {
                    // A std::thread member made in a constructor's list, in its class's files.
                    const auto stem = file.substr (0, file.rfind ('.'));

                    // The declaration gives only the name, so the header and the source file with
                    // the same stem are both searched for where it is given its function.
                    for (const auto* extension : { ".h", ".cpp" })
                    {
                        const auto other = codeByFile.find (stem + extension);

                        if (other == codeByFile.end())
                            continue;

                        for (const auto use : wordsAt (other->second, member))
                        {
                            auto k = skipSpace (other->second, use + member.size());

                            // Only a lambda directly inside the parentheses or brace is reported.
                            // A member initialised from a call, as with XCLocale::XstartThread,
                            // does not begin with "[" and passes.
                            if (k < other->second.size() && (other->second[k] == '(' || other->second[k] == '{')
                                && skipSpace (other->second, k + 1) < other->second.size() && other->second[skipSpace (other->second, k + 1)] == '[')
                                problem (other->first, other->second, use,
                                         "the std::thread " + member + " made directly: start it through XCLocale::XstartThread");
                        }
                    }
                }
            }
        }

        return found;
    }

    // Keys are paths relative to the root with forward slashes on any system, because scan
    // compares them with "src/dante/" and "src/services/XCLocale.h". Only the src folder is read,
    // so the faulty sample in this test is not scanned as part of the program.
    Sources programSources()
    {
        Sources sources;
        const auto root = sourceFolder();

        for (const auto& entry : juce::RangedDirectoryIterator (root.getChildFile ("src"), true, "*.h;*.cpp", juce::File::findFiles))
        {
            const auto path = entry.getFile().getRelativePathFrom (root).replaceCharacter ('\\', '/');
            sources[path.toStdString()] = entry.getFile().loadFileAsString().toStdString();
        }

        return sources;
    }
}

TEST (XCLocaleThreadEntries, EveryThreadTheProgramStartsBeginsUnderItsOwnCLocale)
{
    using namespace XCLocaleThreadEntriesDetail;
    const auto sources = programSources();
    // Without sources the scan would find no problems and the test would pass for nothing, so a
    // wrong folder stops it here.
    ASSERT_GT (sources.size(), 500u) << "the program's sources are not found under " << sourceFolder().getFullPathName();

    const auto found = scan (sources);

    for (const auto& problem : found.problems)
        ADD_FAILURE() << problem;

    // The scan sees the threads it must: direct, through a base of ours, nested, templated,
    // with run() inline in the class.
    for (const auto* name : { "XLuaDeviceDriverProcessor", "XTCPServer", "XProxyProcessor", "XUDPGenericServer", "XTCPPelorandProcessor",
                              "XIdentityRequest", "XUnitWork", "XURLFileLoader", "XCTLEvaluationDriver", "XDanteBrowseProcessor" })
        EXPECT_EQ (found.threadClasses.count (name), 1u) << name << " is not found as a thread class";

    // Lower bounds, so new threads do not break the test but a scan that loses sight of some does.
    // The two counts need not agree: a class that inherits run() adds no entry, and a guarded
    // std::thread adds an entry without a class.
    EXPECT_GE (found.threadClasses.size(), 46u);
    EXPECT_GE (found.guardedEntries, 39);
    std::cout << found.threadClasses.size() << " thread classes, " << found.guardedEntries << " thread entries under their own \"C\" locale\n";
}

TEST (XCLocaleThreadEntries, AThreadThatForgetsItsLocaleIsNamed)
{
    using namespace XCLocaleThreadEntriesDetail;
    // Each piece has its purpose: a template base, an unguarded run() in and out of its class, one
    // guarded run(), a run() in a comment that must be ignored, and three direct thread starts.
    const Sources sources {
        { "src/a/XWorker.h", "template <typename T> class XBase : public juce::Thread {};\n"
                             "class XWorker : private XBase<int>, public Other\n{\n    void run() override\n    {\n        work();\n    }\n};\n"
                             "class XFine : public juce::Thread { void run() override { const XCLocaleScope cLocale; } };\n"
                             "class XHolder { std::thread member; };\n" },
        { "src/a/XWorker.cpp", "// void XFine::run() { }\nvoid XLate::run()\n{\n    later();\n}\n"
                               "XHolder::XHolder() : member ([] { }) {}\nvoid f() { auto t = std::thread ([] {}); std::async ([] {}); }\n" },
        { "src/a/XLate.h", "class XLate : public XWorker { void run() override; };" },
    };

    const auto found = scan (sources);
    // XHolder is absent because holding a std::thread does not make it a thread class.
    EXPECT_EQ (found.threadClasses, (std::set<std::string> { "XBase", "XFine", "XLate", "XWorker" }));
    EXPECT_EQ (found.guardedEntries, 1);
    ASSERT_EQ (found.problems.size(), 5u);
    EXPECT_EQ (found.problems[0].rfind ("src/a/XWorker.cpp:2: XLate::run does not begin", 0), 0u) << found.problems[0];
    EXPECT_EQ (found.problems[1].rfind ("src/a/XWorker.cpp:7: std::async starts a thread", 0), 0u) << found.problems[1];
    EXPECT_EQ (found.problems[2].rfind ("src/a/XWorker.cpp:7: a std::thread made directly", 0), 0u) << found.problems[2];
    EXPECT_EQ (found.problems[3].rfind ("src/a/XWorker.h:4: XWorker::run does not begin", 0), 0u) << found.problems[3];
    // Last although it names the .cpp file: it is found while the header, where the member is
    // declared, is being checked.
    EXPECT_EQ (found.problems[4].rfind ("src/a/XWorker.cpp:6: the std::thread member made directly", 0), 0u) << found.problems[4];
}
