#pragma once

#include "gui/editors/XListEditorFrame.h"

class XControlBaseComponent;
class XDSPQueltoParameterID;
class XProjectContainer;
class XProjectThirdPartyControlComponent;
class XProjectThirdPartyControlContainer;

/** The table of a project's 3rd-party control list: one row per entry with its device,
    module, channel, parameter and ranges; the name cell renames, the last cell deletes. */
class XSM3rdPartyControlTable : public XListEditorTable
{
public:
    XSM3rdPartyControlTable();
    ~XSM3rdPartyControlTable() override;

    bool XupdateStringValue (int row, int column, juce::String& text) override;
    bool XperformAction (int row, int column, QueltoTableAction action) override;
    int getNumRows() override { return rows.size(); }
    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;

    XProjectThirdPartyControlContainer* thirdPartyContainer = nullptr;
    XProjectContainer* projectContainer = nullptr;
    juce::Array<XProjectThirdPartyControlComponent*> rows;

protected:
    int xfillRows() override;

private:
    XProjectThirdPartyControlComponent* xentry (int row) const;
};

/** The editor of a project's 3rd-party control list (a table, not a drawing). */
class XSM3rdPartyControlEditor : public XListEditor
{
public:
    explicit XSM3rdPartyControlEditor (XBaseContainer* container);
    ~XSM3rdPartyControlEditor() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    XSM3rdPartyControlTable table;

protected:
    bool xisListContainer() const override;

private:
    /** A new entry for the control's parameter, named after its module, parameter and channel. */
    void xaddEntry (XControlBaseComponent& control, const XDSPQueltoParameterID& parameter);
};
