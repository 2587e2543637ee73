// The site master's compile steps: home page, page passwords, DSP bindings and project devices;
// the scheduler file; the 3rd-party control translator table.

#include "model/devices/XPelorandSMDevice.h"

#include "model/panels/XControlPresetComponents.h"
#include "model/panels/XWebPanelFiles.h"
#include "model/project/QueltoProjectComponent.h"
#include "services/XLogger.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

namespace XPelorandSMCompileText
{
    const juce::String xmlDeclaration ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n");

    juce::String escaped (const juce::String& text)
    {
        return XXMLUtility::XconvertTextForXML (text);
    }

    /** The page file name as a URL argument: every byte but letters, digits and "-._~" as %XX,
        so that no character of a page name can end the script string it stands in. */
    juce::String urlArgument (const juce::String& text)
    {
        juce::String encoded;
        const auto utf8 = text.toUTF8();

        for (auto* p = utf8.getAddress(); *p != 0; ++p)
        {
            const auto c = (unsigned char) *p;

            if (juce::CharacterFunctions::isLetterOrDigit ((char) c) && c < 0x80)
                encoded << (char) c;
            else if (c == '-' || c == '.' || c == '_' || c == '~')
                encoded << (char) c;
            else
                encoded << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
        }

        return encoded;
    }

    /** "0x" is written by the caller; the device ID in twelve or more upper-case hex digits. */
    juce::String deviceHex (juce::uint64 id)
    {
        return juce::String::formatted ("%012llX", (unsigned long long) id);
    }

    bool compileFailed (QueltoResultStatus& status, juce::String& message, const char* line)
    {
        XraiseStatus (status, QUELTO_RESULT_ERROR);
        message << line;
        return false;
    }
}

void XPelorandSMDevice::XgenericGenerateImageList (juce::Array<XBaseObject*>& pages, XPelorandPanelImageConfig* images,
                                                   QueltoResultStatus& status, juce::String& message)
{
    if (images == nullptr)
        return;

    for (auto* child : pages)
        if (auto* page = dynamic_cast<XControlPanelWebContainer*> (child))
            page->XgenerateImageList (*images, status, message);
}

bool XPelorandSMDevice::XgenericCompileWebPanels (XProjectContainer* project, juce::HashMap<short, long long>& deviceIDs,
                                                  juce::HashMap<short, long long>& dspDeviceIDs,
                                                  juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                                  juce::HashMap<short, QueltoDSPType>& dspTypes, juce::Array<XBaseObject*>& webPanels,
                                                  QueltoResultStatus& status, juce::String& message, const juce::File& webFolder,
                                                  XWebPanelType panelType)
{
    using namespace XPelorandSMCompileText;
    const bool brimcastel = panelType == 1;

    // Pages whose file names cannot be used are refused before anything is written.
    const bool everyPageUsable = XWebPanelFiles::XcheckPageStems (webPanels, status, message);

    if (! XWebPanelFiles::XprepareFolder (webFolder))
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandSMDevice::XgenericCompileWebPanels: Cannot create web files. Web Panel NOT saved!");
        return false;
    }

    XStagedTextFile home (webFolder.getChildFile ("index.html"));
    XStagedTextFile bindings (webFolder.getChildFile ("webserver.conf"));
    XStagedTextFile passwords (webFolder.getChildFile ("password.conf"), true);

    if (home.XgetStream() == nullptr || bindings.XgetStream() == nullptr || passwords.XgetStream() == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandSMDevice::XgenericCompileWebPanels: Cannot create web files. Web Panel NOT saved!");
        return false;
    }

    XWebControlHash controlHash;

    const auto brand = escaped (XOem::C_oemName[(int) XOem::C_CurrentOEM]);
    juce::String homeText, passwordText ("<QUELTO>\n");
    homeText << "<!DOCTYPE html>\n<html lang=\"en\">\n"
             << "<head>\n<meta charset=\"utf-8\" name=\"viewport\" content=\"width=device-width; initial-scale=1.0; maximum-scale=1.0;\">\n"
             << "<title>" << brand << " Web Control Home</title>\n"
             << "<link rel=\"stylesheet\" href=\"styles/XHome.css\" />\n"
             << "</head>\n<body bgcolor=\"black\">\n"
             << "<div class=\"XHeader\">\n<p>" << brand << " Web Control Home</p></div>\n"
             << "<div class=\"XButtonList\" align=\"center\">\n";

    if (webPanels.isEmpty())
        homeText << "<div class=\"XMessage\">\n<p>No control page defined!</p></div>\n"
                 << "<div class=\"XMessage\">\n<p>Please use \"" << escaped (XSystemSetting::C_Singleton.applicationName)
                 << "\" to setup web control page</p></div>\n";

    int pageIndex = 0;
    juce::Array<XControlPanelWebContainer*> writtenPages;

    for (const auto& pageFile : XWebPanelFiles::XgetPageFiles (webPanels))
    {
        auto* page = pageFile.page;
        const auto& stem = pageFile.stem;

        if (! page->XcompilePanel (deviceIDs, dspDeviceIDs, genericParameters, dspTypes, status, message)
            || ! page->XgenerateContainerWebFiles (controlHash, pageIndex, panelType, webFolder))
            return compileFailed (status, message, "\nError compiling web control page.");

        writtenPages.add (page);

        // The site master's pages have no text box kind: such a box stays empty there.
        if (! brimcastel && page->XholdsElementOfClass<XControlTextBoxComponent>())
        {
            XraiseStatus (status, QUELTO_RESULT_WARNING);
            message << "Web page \"" << page->name << "\" holds a text box, which a site master's web page cannot show.\n";
        }

        // A Brimcastel unit opens its pages directly: it has no login script that would ask for
        // a page's password, so the user is told which passwords it will not enforce.
        const auto target = brimcastel ? urlArgument (stem) + ".html" : "cgi/XLogin.php?PAGE=" + urlArgument (stem) + ".html";
        homeText << "<div><input class=\"XPageButton\" type=\"button\" value=\"" << escaped (page->name)
                 << "\" onClick=\"" << escaped ("window.location='" + target + "'") << "\"></div>\n";

        if (brimcastel && page->password.isNotEmpty())
        {
            XraiseStatus (status, QUELTO_RESULT_WARNING);
            message << "Web page \"" << page->name << "\" has a password that the unit does not ask for.\n";
        }

        // Every page with the number of its object list, so that the server scripts find the
        // pages a binding line names and let only a session that unlocked one of them at it.
        passwordText << "<PAGE>\n  <PAGE_NAME>" << escaped (stem) << ".html</PAGE_NAME>\n  <PASSWORD>"
                     << escaped (page->password) << "</PASSWORD>\n  <PAGE_INDEX>" << (pageIndex - 1) << "</PAGE_INDEX>\n</PAGE>\n";
    }

    homeText << "</div>\n</body>\n" << "</html>\n";
    passwordText << "</QUELTO>";

    if (! bindings.XwriteText (xmlDeclaration + "<QUELTO>\n<DSP_DATA>\n"))
        return compileFailed (status, message, "\nError generating config file.");

    for (auto* page : writtenPages)
        if (! page->XgenerateContainerWebConfigFiles (bindings.XgetStream(), controlHash))
            return compileFailed (status, message, "\nError generating config file.");

    if (! bindings.XwriteText ("</DSP_DATA>\n</QUELTO>") || ! home.XwriteText (homeText) || ! passwords.XwriteText (passwordText)
        || ! home.XcommitFile() || ! passwords.XcommitFile() || ! bindings.XcommitFile())
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandSMDevice::XgenericCompileWebPanels: Cannot generate web files. Web Panel NOT saved!");
        return false;
    }

    if (brimcastel)
        return everyPageUsable;

    // The project's DSP devices, for the unit to reach them; a file that cannot be written does
    // not fail the compile.
    XStagedTextFile projectFile (webFolder.getChildFile ("project.conf"));
    juce::String projectText;
    projectText << xmlDeclaration << "<QUELTO>\n<PROJECT NAME=\"" << (project != nullptr ? escaped (project->name) : juce::String()) << "\">\n";

    if (project != nullptr)
        for (auto* child : project->children)
            if (auto* device = dynamic_cast<XBaseDevice*> (child))
                if (device->XisDSPDevice() && dynamic_cast<XDSPBaseDevice*> (child) != nullptr)
                    projectText << "    <DEVICE ID=\"0x" << deviceHex ((juce::uint64) device->mappedDeviceID) << "\"></DEVICE>\n";

    projectText << "</PROJECT>\n</QUELTO>\n";

    if (! projectFile.XwriteText (projectText) || ! projectFile.XcommitFile())
        XLogger::Xlog (XLOG_ERROR, "XProjectContainer::XgenerateProjectWebConfigFile: Cannot create web config file!");

    return everyPageUsable;
}

bool XPelorandSMDevice::XgenericCompileScheduler (juce::Array<XBaseObject*>& schedules, QueltoResultStatus& status, juce::String& message,
                                                  const juce::File& webFolder)
{
    const bool folderReady = XWebPanelFiles::XprepareFolder (webFolder);
    XStagedTextFile file (webFolder.getChildFile ("scheduler.conf"));

    // In the computer's time zone as it is now.
    XUtility::XreadLocalTimeZone();

    if (! folderReady || file.XgetStream() == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandSMDevice::XgenericCompileScheduler: Cannot create config files. Scheduler NOT saved!");
        return XPelorandSMCompileText::compileFailed (status, message, "\nError generating scheduler config file.");
    }

    file.XwriteText (XPelorandSMCompileText::xmlDeclaration + "<QUELTO>\n<SCHEDULE_LIST>\n");

    for (auto* child : schedules)
        if (auto* schedule = dynamic_cast<XProjectScheduleComponent*> (child))
            schedule->XgenerateScheduleConfigFile (file.XgetStream());

    if (! file.XwriteText ("</SCHEDULE_LIST>\n</QUELTO>") || ! file.XcommitFile())
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandSMDevice::XgenericCompileScheduler: Cannot schedule config files. Web Data NOT saved!");
        return XPelorandSMCompileText::compileFailed (status, message, "\nError generating scheduler config file.");
    }

    return true;
}

bool XPelorandSMDevice::XgenericCompile3rdPartyControl (juce::Array<XBaseObject*>& controls, juce::HashMap<short, long long>& deviceIDs,
                                                        QueltoResultStatus& status, juce::String& message, const juce::File& webFolder)
{
    using namespace XPelorandSMCompileText;

    const bool folderReady = XWebPanelFiles::XprepareFolder (webFolder);
    XStagedTextFile file (webFolder.getChildFile ("translator.conf"));

    if (! folderReady || file.XgetStream() == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandSMDevice::XgenericCompile3rdPartyControl: Cannot create config files. translation XML NOT saved!");
        return false;
    }

    juce::String text (xmlDeclaration + "<QUELTO>\n<TRANSLATOR_TABLE>\n");

    for (auto* child : controls)
    {
        auto* control = dynamic_cast<XProjectThirdPartyControlComponent*> (child);

        if (control == nullptr)
            return compileFailed (status, message, "\nError generating config file.");

        auto& parameter = control->parameter;
        const auto deviceKey = (short) parameter.XgetDeviceProjectPermID();

        // An entry bound to what the project no longer holds is left out; the project's
        // compile names it once as a warning. One stale entry would stop every push otherwise.
        auto* project = XProjectContainer::XgetEnclosingProject (control);
        const bool stands = project == nullptr || project->XgetReferences().XcheckReference (XReference::XofParameter (parameter), *control)
                                                      != XProjectReferences::State::dangles;

        if (deviceKey == 0 || ! deviceIDs.contains (deviceKey) || ! stands)
        {
            XLogger::Xlog (XLOG_WARNING, "XPelorandSMDevice::XgenericCompile3rdPartyControl: entry " + XLogger::XoutsideText (control->name)
                                             + " is bound to nothing and left out");
            continue;
        }

        parameter.XsetDevicePhysicalID ((juce::uint64) deviceIDs[deviceKey]);

        // Padded to 32 characters (letters, not bytes) before escaping; a longer name is kept whole.
        auto controlID = control->name;

        if (controlID.length() < 32)
            controlID = controlID.paddedRight (' ', 32);

        text << "<DSP CONTROL_ID=\"" << escaped (controlID)
             << "\" DEV=\"0x" << deviceHex (parameter.XgetDevicePhysicalID())
             << "\" NAME=\"" << escaped (parameter.XgetModuleDefinitionName())
             << "\" MT=\"" << (int) parameter.XgetDSPModType()
             << "\" MOD=\"" << (int) parameter.XgetModulePermID()
             << "\" CH=\"" << (int) parameter.XgetDSPChannelID()
             << "\" AUX=\"" << (int) parameter.XgetDSPAuxID()
             << "\" PARAM=\"" << (int) parameter.XgetDSPParamID()
             << "\" PRECISION=\"" << control->precision << "\"></DSP>\n";
    }

    text << "</TRANSLATOR_TABLE>\n</QUELTO>";

    if (! file.XwriteText (text) || ! file.XcommitFile())
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandSMDevice::XgenericCompile3rdPartyControl: Cannot create config files. translation XML NOT saved!");
        return false;
    }

    return true;
}
