#pragma once

#include "model/core/XUndoableContainer.h"

/** The web control pages of a unit that serves pages of its own (a site master): one web
    panel per page, with unique names. */
class XProjectWebServerContainer : public XNamedContainer
{
public:
    XProjectWebServerContainer();
    ~XProjectWebServerContainer() override = default;

    /** Creates the first web page (called by the owning device right after it creates the
        container); false (logged) when the page cannot be made. */
    bool XcreateDefaultChild() override;

    /** Web pages take every kind of control element. */
    bool XisSupportVarnelControlElement() override { return true; }

    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;

    /** One editor per web panel, in child order (a multi-page editor panel). */
    bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors) override;
    XBaseObject* XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child) override;

    /** "Web Server Page Editor". */
    int XgetEditorLabelRow() const override { return C_editorLabelRow; }

    juce::String elementName { "WEB_SERVER" };
    juce::int32 webPanelType = 0;

    static const juce::String C_allowedXMLNode[1];
    static constexpr int C_editorLabelRow = 702;
};

/** The web control pages of a Brimcastel DSP device. */
class XBrimcastelWebServerContainer : public XProjectWebServerContainer
{
public:
    XBrimcastelWebServerContainer();

    static const juce::String C_allowedXMLNode[1];
};
