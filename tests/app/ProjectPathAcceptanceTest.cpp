/*
 * Checks VarnelApplication::XisAcceptableProjectPath against real files and folders, first with
 * full paths and then with relative ones, so each answer depends on what is on disk at the time of
 * the call.
 */
#include <gtest/gtest.h>

#include "app/VarnelApplication.h"
#include "support/TestFolders.h"

TEST (ProjectPathAcceptance, AcceptsOnlyExistingFilesWhosePathContainsTheExtension)
{
    ScopedTestFolder folder;
    const auto project = folder.child ("site.pjxml");
    ASSERT_TRUE (project.replaceWithText ("<QUELTO/>"));
    const auto projectWithSuffix = folder.child ("site.pjxml.bak");
    ASSERT_TRUE (projectWithSuffix.replaceWithText ("x"));
    // A directory carrying the extension shows that the name and mere existence do not suffice:
    // the path must lead to a file.
    const auto folderNamedLikeProject = folder.child ("old.pjxml");
    ASSERT_TRUE (folderNamedLikeProject.createDirectory());
    const auto otherFile = folder.child ("site.xml");
    ASSERT_TRUE (otherFile.replaceWithText ("x"));
    const auto spaced = folder.child ("my site.pjxml");
    ASSERT_TRUE (spaced.replaceWithText ("x"));

    struct Case { juce::String candidate; bool accepted; };
    // The last entry has the extension but is a relative path, so its rejection relies on the
    // working directory holding no file called ".pjxml".
    const Case cases[] = {
        { project.getFullPathName(), true },
        { spaced.getFullPathName(), true },              // the whole line is one path
        { projectWithSuffix.getFullPathName(), true },   // ".pjxml" anywhere in the path
        { folderNamedLikeProject.getFullPathName(), false },
        { otherFile.getFullPathName(), false },
        { folder.child ("missing.pjxml").getFullPathName(), false },
        { {}, false },
        { ".pjxml", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VarnelApplication::XisAcceptableProjectPath (c.candidate), c.accepted) << c.candidate;
}

TEST (ProjectPathAcceptance, RelativePathsAreResolvedAgainstTheCurrentFolder)
{
    ScopedTestFolder folder;
    ASSERT_TRUE (folder.child ("rel.pjxml").replaceWithText ("x"));

    // The working directory belongs to the whole process, so it is kept here and put back at the
    // end; the checks in between use EXPECT, which lets the restoring line run even when one
    // fails.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (folder.get().setAsCurrentWorkingDirectory());
    EXPECT_TRUE (VarnelApplication::XisAcceptableProjectPath ("rel.pjxml"));
    EXPECT_FALSE (VarnelApplication::XisAcceptableProjectPath ("nothere.pjxml"));
    previous.setAsCurrentWorkingDirectory();
}
