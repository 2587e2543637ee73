#pragma once

#include "definitions/XObjectDefinitionLibrary.h"

/** An I/O point type. */
class RUZDefinition : public XObjectDefinition {};

/** A link type. */
class XLinkDefinition : public XObjectDefinition {};

/** An editor kind. */
class XEditorDefinition : public XObjectDefinition {};

/** A document or list that holds other objects. */
class XContainerDefinition : public XConnectivityObjectDefinition {};

/** An object of the system view, with its I/O points. */
class XSystemComponentDefinition : public XConnectivityObjectDefinition {};

/** A wall-panel layout with its size. */
class XMiniPanelDefinition : public XConnectivityObjectDefinition
{
public:
    juce::uint32 XloadXML (const juce::XmlElement* element) override;

    juce::int32 width = 0;
    juce::int32 height = 0;
};

/** An element of a control panel. */
class XControlDefinition : public XDragableDefinition
{
public:
    juce::uint32 XloadXML (const juce::XmlElement* element) override;

    juce::String templateName;
    /** The element is restricted to the Varnel family. */
    bool varnelOnly = false;
};

class RUZDefinitionLibrary : public XDefinitionLibraryOf<RUZDefinition>
{
public:
    RUZDefinitionLibrary() : XDefinitionLibraryOf ("RUZDefinitionLibrary") {}
};

class XLinkDefinitionLibrary : public XDefinitionLibraryOf<XLinkDefinition>
{
public:
    XLinkDefinitionLibrary() : XDefinitionLibraryOf ("XLinkDefinitionLibrary") {}
};

class XEditorDefinitionLibrary : public XDefinitionLibraryOf<XEditorDefinition>
{
public:
    XEditorDefinitionLibrary() : XDefinitionLibraryOf ("XEditorDefinitionLibrary") {}
};

class XContainerDefinitionLibrary : public XDefinitionLibraryOf<XContainerDefinition>
{
public:
    XContainerDefinitionLibrary() : XDefinitionLibraryOf ("XContainerDefinitionLibrary") {}
};

class XSystemComponentDefinitionLibrary : public XDefinitionLibraryOf<XSystemComponentDefinition>
{
public:
    XSystemComponentDefinitionLibrary() : XDefinitionLibraryOf ("XSystemComponentDefinitionLibrary") {}
};

class XMiniPanelDefinitionLibrary : public XDefinitionLibraryOf<XMiniPanelDefinition>
{
public:
    XMiniPanelDefinitionLibrary() : XDefinitionLibraryOf ("XMiniPanelDefinitionLibrary") {}
};

/** Used three times: control elements, 3rd-party control elements and generic controls. */
class XControlDefinitionLibrary : public XDefinitionLibraryOf<XControlDefinition>
{
public:
    XControlDefinitionLibrary() : XDefinitionLibraryOf ("XControlDefinitionLibrary") {}
};
