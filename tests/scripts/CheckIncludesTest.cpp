#include "support/TestFolders.h"
#include "support/TestPrograms.h"

#include <gtest/gtest.h>

namespace CheckIncludesTestSupport
{
    /** Runs the include check over a source folder; the exit code through exitCode. */
    juce::String checkIncludes (const juce::File& root, int& exitCode)
    {
        const auto script = sourceFolder().getChildFile ("scripts/check-includes");
        return runProgram ({ "python3", script.getFullPathName(), root.getFullPathName() }, exitCode);
    }
}

using namespace CheckIncludesTestSupport;

// One file in a tree of its own, with one include: the check passes it or names the file, the
// line and the two layers.
TEST (CheckIncludes, IncludesPointDownTheLayers)
{
    struct Case { const char* file; const char* include; bool allowed; };
    const Case cases[] = {
        { "app/Main.cpp",                "#include \"gui/toolkit/XLookAndFeel.h\"", true },
        { "gui/toolkit/View.cpp",        "#include \"dialogs/XDialog.h\"",          true },
        { "gui/toolkit/View.cpp",        "#include \"app/Zudazev.h\"",              false },
        { "dialogs/XDialog.cpp",         "#include \"gui/toolkit/View.h\"",         true },
        { "model/core/RUZ.cpp",          "#include \"net/units/Unit.h\"",           true },
        { "net/units/Unit.cpp",          "#include \"model/devices/Device.h\"",     true },
        { "model/core/RUZ.cpp",          "#include \"gui/toolkit/XMessageBox.h\"",  false },
        { "model/core/RUZ.cpp",          "#include \"dante/Stack.h\"",              true },
        { "thirdparty/Service.cpp",      "#include \"model/core/RUZ.h\"",           true },
        { "thirdparty/Service.cpp",      "#include \"dante/Stack.h\"",              false },
        { "definitions/XDefinition.h",   "#include \"thirdparty/Service.h\"",       false },
        { "definitions/XDefinition.h",   "#include \"ids/XDeviceID.h\"",            true },
        { "ids/XDeviceID.h",             "#include \"services/XLogger.h\"",         true },
        { "ids/XDeviceID.h",             "#include \"model/core/RUZ.h\"",           false },
        { "services/XSystemSetting.cpp", "#include \"ids/XDeviceID.h\"",            false },
        { "services/XSystemSetting.cpp", "#include \"dante/Stack.h\"",              false },
        { "services/XSystemSetting.cpp", "#include \"resources/XResourceLibrary.h\"", true },
        { "services/XSocket.cpp",        "#include <net/if.h>",                     true },
        { "resources/XResources.cpp",    "#include \"services/XLogger.h\"",         false },
        { "dante/Stack.cpp",             "#include \"dante/Codec.h\"",              true },
        { "dante/Stack.cpp",             "#include \"services/XLogger.h\"",         false },
        { "dante/Stack.cpp",             "  #  include \"net/XSocketIO.h\"",        false },
    };

    for (const auto& c : cases)
    {
        ScopedTestFolder tree;
        const auto root = tree.child ("src");
        const auto file = root.getChildFile (c.file);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("#pragma once\n" + juce::String (c.include) + "\n"));

        int exitCode = -1;
        const auto output = checkIncludes (root, exitCode);
        SCOPED_TRACE (juce::String (c.file) + " " + c.include + "\n" + output);

        if (c.allowed)
        {
            EXPECT_EQ (exitCode, 0);
            EXPECT_TRUE (output.isEmpty());
        }
        else
        {
            const auto layer = juce::String (c.file).upToFirstOccurrenceOf ("/", false, false);
            const auto target = juce::String (c.include).fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("/", false, false);
            EXPECT_EQ (exitCode, 1);
            EXPECT_TRUE (output.contains ("src/" + juce::String (c.file) + ":2: " + layer + " may not include " + target));
        }
    }
}

TEST (CheckIncludes, AFolderOutsideTheTableFailsAndEveryProblemIsListed)
{
    ScopedTestFolder tree;
    const auto root = tree.child ("src");
    ASSERT_TRUE (root.getChildFile ("widgets").createDirectory());
    ASSERT_TRUE (root.getChildFile ("widgets/Knob.cpp").replaceWithText ("#include \"services/XLogger.h\"\n"));
    ASSERT_TRUE (root.getChildFile ("services").createDirectory());
    ASSERT_TRUE (root.getChildFile ("services/A.cpp").replaceWithText ("#include \"model/core/RUZ.h\"\n#include \"services/A.h\"\n#include \"gui/B.h\"\n"));

    int exitCode = -1;
    const auto output = checkIncludes (root, exitCode);
    EXPECT_EQ (exitCode, 1);
    EXPECT_TRUE (output.contains ("src/widgets/Knob.cpp: the folder 'widgets' is in no layer")) << output;
    EXPECT_TRUE (output.contains ("src/services/A.cpp:1: services may not include model")) << output;
    EXPECT_TRUE (output.contains ("src/services/A.cpp:3: services may not include gui")) << output;
    EXPECT_FALSE (output.contains ("A.cpp:2")) << output;
}

// The tree itself: CI fails on the first include that points up.
TEST (CheckIncludes, TheSourceTreeKeepsItsLayers)
{
    int exitCode = -1;
    const auto output = checkIncludes (sourceFolder().getChildFile ("src"), exitCode);
    EXPECT_EQ (exitCode, 0) << output;
}
