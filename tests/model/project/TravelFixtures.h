#pragma once

// A project that travels between computers: each computer is a home folder of its own with its
// application data folder (the user's custom protocols in ConfigXML) and its language, and the
// program's definition libraries as its start-up loads them there. The file is copied between
// them as a user copies it.

#include "definitions/XDefinitionLibraryManager.h"
#include "model/project/XProjectFile.h"
#include "services/XLogger.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"
#include "services/XTextTables.h"
#include "support/TestDefinitions.h"
#include "support/TestFolders.h"

namespace TravelFixtures
{
    class TestComputer
    {
    public:
        explicit TestComputer (int languageToUse = 0) : language (languageToUse) {}

        juce::File dataFolder() const { return home.child (".ZYB/ZYB"); }

        /** A custom 3rd-party protocol in the user's library of this computer. */
        void addCustomProtocol (juce::uint32 id, const juce::String& name)
        {
            protocols << "<DEFINITION ID=\"" << juce::String (id) << "\" NAME=\"" << name << "\" DESC=\"" << name
                      << "\" CAT1=\"CUSTOM\" CUSTOM=\"TRUE\" REMOTE_PORT=\"4001\" TRANSPORT=\"0\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d\">"
                         "<MSG ID=\"1\" NAME=\"SetLevel\" DESC=\"Set Level\" IN_OUT=\"0\">"
                         "<FIELD ID=\"0\" WIDTH=\"4\" FIELD_D_TYPE=\"30\" DEFINED_V=\"LVL \"></FIELD>"
                         "<FIELD ID=\"1\" IS_VALUE=\"TRUE\" FIELD_D_TYPE=\"30\" TERM_BYTE=\"0d\" WRITE_TERM=\"TRUE\"></FIELD>"
                         "</MSG></DEFINITION>\n";
            const auto file = dataFolder().getChildFile ("ConfigXML/CustomGenericProtocolConf.xml");
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n<QUELTO_HEADER XML_TYPE=\"4\"></QUELTO_HEADER>\n<LIBRARY>\n"
                                  + protocols + "</LIBRARY>\n</QUELTO>\n");
        }

        /** The program now runs on this computer: its data folder, its language, and the
            libraries loaded afresh from the built-in ones and this computer's user files. No
            project may be open (its objects hold definitions of the libraries before). */
        bool become()
        {
            dataFolder().createDirectory();
            XSystemSetting::C_Singleton.appDataFolder = dataFolder().getFullPathName();
            XLogger::XforgetLogFile();
            XTextTables::XsetCurrentLanguage (language);
            XDefinitionLibraryManager::XcleanupLibraries();
            TestDefinitions::markChanged();
            return XDefinitionLibraryManager::XloadDefinitionLibraries();
        }

        /** The project saved, opened and saved again under the name in this computer's home,
            as its program keeps a file; the file, or none when a step failed. */
        juce::File keepAsSaved (XProjectContainer& project, const juce::String& name) const
        {
            const auto draft = home.child ("draft/" + name);
            draft.getParentDirectory().createDirectory();

            if (! project.XsaveProjectXML (draft))
                return {};

            auto reopened = XProjectFile::XopenProjectFile (draft);
            const auto file = home.child (name);
            return reopened != nullptr && reopened->XsaveProjectXML (file) ? file : juce::File();
        }

        /** A copy of a file of another computer, in this computer's home. */
        juce::File copyHere (const juce::File& file) const
        {
            const auto copy = home.child (file.getFileName());
            file.copyFileTo (copy);
            return copy;
        }

        ScopedTestFolder home;
        int language;
        juce::String protocols;
    };

    /** While it lives the program is the ZYB edition, whose files every edition's program opens. */
    class ScopedZYBEdition
    {
    public:
        ScopedZYBEdition() : previous (XOem::C_CurrentOEM) { XOem::C_CurrentOEM = QUELTO_OEM_ZYB; }
        ~ScopedZYBEdition() { XOem::C_CurrentOEM = previous; }

    private:
        QueltoOemID previous;
    };

    /** A file's lines, without the attributes that say when it was written. */
    inline juce::StringArray linesWithoutTimes (const juce::File& file)
    {
        juce::StringArray lines;

        for (auto line : juce::StringArray::fromLines (file.loadFileAsString()))
        {
            for (auto* attribute : { " XML_MOD_TIME=\"", " LAST_MODIFIED=\"" })
                if (const int at = line.indexOf (attribute); at >= 0)
                    line = line.substring (0, at) + line.substring (line.indexOfChar (at + (int) strlen (attribute), '"') + 1);

            lines.add (line);
        }

        return lines;
    }

    /** The lines in which two files differ (times aside), each as "n: a | b"; empty when they
        are line-equal. */
    inline juce::String differingLines (const juce::File& a, const juce::File& b)
    {
        const auto left = linesWithoutTimes (a), right = linesWithoutTimes (b);
        juce::StringArray differences;

        for (int i = 0; i < juce::jmax (left.size(), right.size()); ++i)
            if (left[i] != right[i] || i >= left.size() || i >= right.size())
                differences.add (juce::String (i + 1) + ": " + left[i].substring (0, 300) + " | " + right[i].substring (0, 300));

        return differences.joinIntoString ("\n");
    }
}
