#pragma once

#include "model/panels/XControlPanelContainer.h"

/** The web server a page is generated for: 0 a site master, 1 a Brimcastel DSP device. */
using XWebPanelType = juce::int32;

/** One web control page: a panel whose elements become an HTML page, its object-list script and
    the DSP binding lines of the web server's configuration. PANEL_TYPE says which kind of unit
    serves it (0 a site master, 1 a Brimcastel device). */
class XControlPanelWebContainer : public XControlPanelContainer
{
public:
    XControlPanelWebContainer();

    /** The page's attributes and its panel type (a copied page keeps its kind of server). */
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    juce::String XgetElementName() const override { return "WEB_PANEL"; }

    /** Sets the panel type and the container kind that follows from it (4 for 0, 8 for 1). */
    void XsetWebPanelType (juce::int32 type);

    /** Writes the page file (the stem of the name + ".html") and its object-list script
        ("javascript/XObjectList_" + page index + ".js") into the web folder, each through a
        scratch file that replaces the file when complete; the elements add their markup and
        script objects and record their parameters in the control hash. On success the page
        index is one higher. */
    bool XgenerateContainerWebFiles (XWebControlHash& controlHash, int& pageIndex, XWebPanelType type, const juce::File& webFolder);

    /** Writes the DSP binding lines of the page's elements, in display order. */
    bool XgenerateContainerWebConfigFiles (juce::FileOutputStream* stream, XWebControlHash& controlHash);

    /** Whether an element of the class stands on the page. */
    template <typename Element>
    bool XholdsElementOfClass() const
    {
        for (auto* child : children)
            if (dynamic_cast<const Element*> (child) != nullptr)
                return true;

        return false;
    }

    juce::int32 webPanelType = 0;

    static const char* const C_styleSheets[12];
    static const char* const C_elementScripts[11];

private:
    /** The sizable elements in display order 0, 1, 2 ... (renumbered first), up to the first
        order nobody holds. */
    juce::Array<XSizableComponent*> xgetElementsInDisplayOrder();
};
