#include "model/panels/XControlPanelWebContainer.h"

#include "model/panels/XWebPanelFiles.h"
#include "services/XLogger.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"
#include "services/XXMLUtility.h"

const char* const XControlPanelWebContainer::C_styleSheets[12] = {
    "XHome.css", "XSlider.css", "XLabel.css", "XButton.css", "XMeter.css", "XImage.css",
    "XOption.css", "XTextDial.css", "XTextBox.css", "XPresetButton.css", "XRectangle.css", "XLed.css"
};

const char* const XControlPanelWebContainer::C_elementScripts[11] = {
    "XSlider.js", "XLabel.js", "XButton.js", "XMeter.js", "XImage.js", "XOption.js",
    "XTextDial.js", "XTextBox.js", "XPresetButton.js", "XRectangle.js", "XLed.js"
};

XControlPanelWebContainer::XControlPanelWebContainer()
{
    pasteBit = 6;
}

void XControlPanelWebContainer::XsetWebPanelType (juce::int32 type)
{
    webPanelType = type;

    if (type == 0 || type == 1)
        containerType = type == 0 ? 4 : 8;
}

void XControlPanelWebContainer::XobjectClone (XBaseObject* target, bool deep)
{
    XControlPanelContainer::XobjectClone (target, deep);

    if (auto* copy = dynamic_cast<XControlPanelWebContainer*> (target))
        copy->XsetWebPanelType (webPanelType);
}

bool XControlPanelWebContainer::XloadXMLAttribute (juce::XmlElement* element)
{
    XControlPanelContainer::XloadXMLAttribute (element);

    if (element != nullptr && element->hasAttribute ("PANEL_TYPE"))
        XsetWebPanelType (XXMLUtility::XreadInt (element, "PANEL_TYPE"));
    else
        XsetWebPanelType (0);

    return true;
}

bool XControlPanelWebContainer::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    return XControlPanelContainer::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && (webPanelType == 0 || XXMLUtility::XappendTagValue (stream, " PANEL_TYPE=\"", juce::String (webPanelType)));
}

bool XControlPanelWebContainer::XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c)
{
    return xwriteElement (stream, a, b, c);
}

juce::Array<XSizableComponent*> XControlPanelWebContainer::xgetElementsInDisplayOrder()
{
    XreArrangeChildDisplayOrder();
    juce::Array<XSizableComponent*> ordered;

    for (auto* holder : XgetChildrenInDisplayOrder())
        if (auto* element = dynamic_cast<XSizableComponent*> (holder))
            ordered.add (element);

    return ordered;
}

namespace XWebPageText
{
    juce::String scriptLine (const juce::String& file)
    {
        return "<script src=\"javascript/" + file + "\"> </script>\n";
    }
}

bool XControlPanelWebContainer::XgenerateContainerWebFiles (XWebControlHash& controlHash, int& pageIndex, XWebPanelType type, const juce::File& webFolder)
{
    const auto stem = XWebPanelFiles::XgetPageFileStem (name);

    if (stem.isEmpty())
    {
        XLogger::Xlog (XLOG_ERROR, "XControlPanelWebContainer::XgenerateContainerWebFiles: Web page name is null or empty string. Web Panel NOT saved!");
        return false;
    }

    const auto scriptFolder = webFolder.getChildFile ("javascript");
    const auto scriptName = "XObjectList_" + juce::String (pageIndex) + ".js";

    if (! XWebPanelFiles::XisUsablePageStem (stem) || ! XWebPanelFiles::XprepareFolder (scriptFolder))
    {
        XLogger::Xlog (XLOG_ERROR, "XControlPanelWebContainer::XgenerateContainerWebFiles: Cannot create web files. Web Panel NOT saved!");
        return false;
    }

    XStagedTextFile page (webFolder.getChildFile (stem + ".html"));
    XStagedTextFile script (scriptFolder.getChildFile (scriptName));

    if (page.XgetStream() == nullptr || script.XgetStream() == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlPanelWebContainer::XgenerateContainerWebFiles: Cannot create web files. Web Panel NOT saved!");
        return false;
    }

    // The page name is the user's text: escaped wherever it stands in the page.
    const auto title = XXMLUtility::XconvertTextForXML (name);
    const auto brand = XOem::C_oemName[(int) XOem::C_CurrentOEM];
    juce::String head;
    head << "<!DOCTYPE html>\n<html lang=\"en\">\n"
         << "<head>\n<meta charset=\"utf-8\" name=\"viewport\" content=\"width=device-width; initial-scale=1.0; maximum-scale=1.0;\">\n"
         << "<title>" << brand << " Web Control - " << title << "</title>\n";

    for (auto* sheet : C_styleSheets)
        head << "<link rel=\"stylesheet\" href=\"styles/" << sheet << "\" type=\"text/css\" />\n";

    if (type == 0)
        head << XWebPageText::scriptLine ("XBaseCore.js");
    else if (type == 1)
        head << XWebPageText::scriptLine ("XBrimcastelBaseCore.js");

    head << XWebPageText::scriptLine (scriptName);

    for (auto* file : C_elementScripts)
        head << XWebPageText::scriptLine (file);

    head << "</head>\n"
         << "<body bgcolor=\"black\" onload=\"XscreenInit()\">\n"
         << "<div class=\"XPageHeader\">\nPage - " << title << "\n</div>\n"
         << "<input class=\"XHomeButton\" type=\"button\" value=\"Home\" onClick=\"window.location='index.html'\">\n"
         << "<div>\n";

    if (! page.XwriteText (head)
        || ! script.XwriteText ("var G_pageIndex = " + juce::String (pageIndex) + ";\n"
                                + "var G_objectList = new Array(" + juce::String (children.size()) + ");\n"
                                + "function XscreenInit()\n{\n"))
    {
        XLogger::Xlog (XLOG_ERROR, "XControlPanelWebContainer::XgenerateContainerWebFiles: Cannot create web files. Web Panel NOT saved!");
        return false;
    }

    int objectCounter = 0;

    for (auto* element : xgetElementsInDisplayOrder())
        if (! element->XgenerateWebFiles (page.XgetStream(), script.XgetStream(), controlHash, pageIndex, objectCounter))
            return false;

    juce::String tail;

    if (objectCounter <= 0)
        tail << "<div class=\"XMessage\">\n<p>No control object defined!</p></div>\n"
             << "<div class=\"XMessage\">\n<p>Please use \"" << XXMLUtility::XconvertTextForXML (XSystemSetting::C_Singleton.applicationName)
             << "\" to setup web control page</p></div>\n";

    tail << "</div>\n</body>\n" << "</html>\n";

    if (! script.XwriteText ("XobjectListInit();\n}\n") || ! page.XwriteText (tail) || ! page.XcommitFile() || ! script.XcommitFile())
    {
        XLogger::Xlog (XLOG_ERROR, "XControlPanelWebContainer::XgenerateContainerWebFiles: Cannot create web files. Web Panel NOT saved!");
        return false;
    }

    ++pageIndex;
    return true;
}

bool XControlPanelWebContainer::XgenerateContainerWebConfigFiles (juce::FileOutputStream* stream, XWebControlHash& controlHash)
{
    for (auto* element : xgetElementsInDisplayOrder())
        if (! element->XgenerateWebConfigFiles (stream, controlHash))
            return false;

    return true;
}
