/*
 * Runs a project's compile for tests that need only its result, message and status: the arrays it
 * fills are locals, gone on return, so none of the device pointers in them reach the caller.
 */
#pragma once

#include "model/project/XProjectContainer.h"

namespace ProjectCompileRun
{
    /** The project compiled on the way online; its message and status. */
    inline bool compileProject (XProjectContainer& project, juce::String& message, QueltoResultStatus& status)
    {
        juce::Array<XBaseDevice*> devices;
        juce::Array<juce::String> names, texts;
        juce::Array<bool> included, online, again, pushes, backups;
        juce::Array<QueltoDSPNetlistModifiedType> kinds;
        juce::String backupText;
        bool backupAllowed = false;
        /* Both are reset first, so a caller can reuse its variables. */
        status = QUELTO_RESULT_OK;
        message.clear();
        return project.xcompileProject (devices, names, included, texts, online, again, kinds, pushes, backups, backupText, backupAllowed,
                                        message, status);
    }
}
