#pragma once

#include "services/XLogger.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"
#include "support/TestFolders.h"
#include "support/TestPrograms.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <functional>

/** The settings singleton. */
inline XSystemSetting& settings() { return XSystemSetting::C_Singleton; }

/** Settings with their defaults, an application data folder of the test's own and the ZYB
    edition, as the program has them after start-up. Logging goes to that folder. */
class ServicesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        XOem::C_CurrentOEM = QUELTO_OEM_ZYB;
        XSystemSetting::XsingletonInitialization();
        XSystemSetting::C_Singleton.appDataFolder = folder.get().getFullPathName();
        XSystemSetting::C_Singleton.installedLuaDrivers.clear();
        XSystemSetting::C_Singleton.lastUsedIP = {};
        XSystemSetting::C_Singleton.lastUsedMAC = {};
        XSystemSetting::C_Singleton.lastControlWidth = 0;
        XSystemSetting::C_Singleton.lastControlHeight = 0;
        XSystemSetting::C_Singleton.localInterfaces.clear();
        XSystemSetting::C_Singleton.settingsModified = false;
        XLogger::C_CurrentLogLevel = XLOG_ERROR;
        XLogger::XforgetLogFile();
    }

    void TearDown() override
    {
        XSystemSetting::C_Singleton.logToFile = false;
        XLogger::XforgetLogFile();
        XSystemSetting::C_Singleton.appDataFolder = {};
    }

    /** Turns the log on and gives its file. */
    juce::File enableLog()
    {
        XSystemSetting::C_Singleton.logToFile = true;
        return folder.child ("VarnelSystem.log");
    }

    /** The log's text so far (empty when there is none). */
    juce::String logText() const
    {
        return folder.child ("VarnelSystem.log").loadFileAsString();
    }

    ScopedTestFolder folder;
};
