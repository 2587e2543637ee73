#pragma once

#include "model/core/XSizableComponent.h"

/** A sizable component with a name, kept unique in containers that have a name registry. */
class XNamedComponent : public XSizableComponent
{
public:
    XNamedComponent() = default;
    ~XNamedComponent() override = default;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                             unsigned int& handle, unsigned int colour) override;
    void XfillBOMList (XBOMData* data, bool add, bool& added, XBOMList& list, bool newItem, int& itemNumber, int& cableNumber) override;
    bool XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script,
                            XWebControlHash& map, int& first, int& second) override;

    /** Sets the name without any check (before the component joins a container). */
    void XsetName (const juce::String& newName) { name = newName; }

    /** Renames within the container, keeping its name registry in step; false when refused.
        Every rename of a component in its container comes here (a window, the property sheet,
        a dialog), so what names the component follows it in one place. */
    bool XreplaceName (const juce::String& newName);

    /** The label row of the editor that shows the component as a whole (-1: none): a window
        names it by that label while it keeps the name every component starts with. */
    virtual int XgetEditorLabelRow() const { return -1; }

    /** Whether the name is the one every component starts with ("Name"). */
    bool XkeepsInitialName() const { return name == C_initialName; }

    juce::String name;

    static const juce::String C_compNameTag;
    /** The name every named component starts with. */
    static const juce::String C_initialName;

protected:
    /** Told after a rename in the container took place: what names the component by its
        name follows it (a page's page buttons). */
    virtual void xnameReplaced (const juce::String& previous) { juce::ignoreUnused (previous); }
};
