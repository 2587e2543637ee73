/*
 * Turns an object ID into a new, initialised object. Creators are stored by class name, and a
 * second list, indexed by row of the object ID table, points at those stored creators so that a
 * creation needs no name look-up. XregisterClass is the one place that changes both, which keeps
 * them in step. XcreateObject and the makers from XfindMaker share xfindCreator for the look-up
 * and xmake for the building. The subsystems' registrations run before the first look-up or
 * registration is served.
 */
#include "model/core/XObjectFactory.h"

#include "model/core/QueltoContainer.h"
#include "ids/XUniqueName.h"
#include "services/XLogger.h"

#include <vector>

std::map<std::string, XObjectFactory::XCreator>& XObjectFactory::xcreators()
{
    static std::map<std::string, XCreator> creators;
    return creators;
}

void XObjectFactory::xregisterSubsystems()
{
    // Runs once, on first use, so that registrations never depend on static initialisation
    // order; a class registered later (a replacement) then stays registered.
    static bool registered = false;

    if (registered)
        return;

    // Set before the loop, because the registration functions call XregisterClass, which comes
    // back here; with the flag still false that would recurse without end.
    registered = true;

    for (auto registration : XObjectRegistrations::XgetAll())
        registration();
}

XObjectFactory::XCreator XObjectFactory::XregisterClass (const juce::String& className, XCreator creator)
{
    xregisterSubsystems();

    // The table's rows of each class name, gathered once: a few hundred classes register at every start.
    static const auto rowsOfClass = [] {
        std::map<std::string, std::vector<size_t>> rows;
        const auto& table = XObjectIDTable::XgetRows();

        // Several rows may name one class: if rows 3 and 7 do, the entry holds both indexes and
        // one registration serves both IDs.
        for (size_t i = 0; i < table.size(); ++i)
            rows[table[i].className].push_back (i);

        return rows;
    }();

    auto key = className.toStdString();
    const auto classRows = rowsOfClass.find (key);

    if (classRows == rowsOfClass.end())
    {
        XLogger::Xlog (XLOG_ERROR, "XObjectFactory::XregisterClass: class not in the object ID table: " + className);
        return {};
    }

    auto& creators = xcreators();
    // Copied out before the entry is overwritten or erased, so a caller can register it again
    // later to restore it.
    XCreator previous;

    if (auto it = creators.find (key); it != creators.end())
        previous = it->second;

    const XCreator* registered = nullptr;

    // An empty creator unregisters the class. Otherwise the address of the stored value is kept:
    // std::map never moves its elements, so the pointer survives later insertions and the removal
    // of other classes.
    if (creator)
        registered = &(creators[key] = std::move (creator));
    else
        creators.erase (key);

    // Every row of the class must be rewritten, also with null after an erase, or a row would keep
    // pointing at a destroyed creator.
    for (auto row : classRows->second)
        xrowCreators()[row] = registered;

    return previous;
}

std::vector<const XObjectFactory::XCreator*>& XObjectFactory::xrowCreators()
{
    // Sized once from the table, one slot per row, so the table must not grow or be reordered
    // after this.
    static std::vector<const XCreator*> rowCreators (XObjectIDTable::XgetRows().size(), nullptr);
    return rowCreators;
}

bool XObjectFactory::XisClassRegistered (const juce::String& className)
{
    xregisterSubsystems();
    return xcreators().count (className.toStdString()) > 0;
}

juce::StringArray XObjectFactory::XgetRegisteredClassNames()
{
    xregisterSubsystems();
    juce::StringArray names;

    for (auto& entry : xcreators())
        names.add (entry.first);

    return names;
}

bool XObjectFactory::XgetObjectFamily (QueltoObjectID objectID, QueltoObjectFamily& family)
{
    if (auto* row = XObjectIDTable::XfindRow (objectID))
    {
        family = row->family;
        return true;
    }

    // The caller's family is left untouched here, so it may be read only after a true result.
    return false;
}

bool XObjectFactory::XisObjectOfFamily (QueltoObjectID objectID, std::initializer_list<QueltoObjectFamily> families)
{
    QueltoObjectFamily family;

    if (! XgetObjectFamily (objectID, family))
        return false;

    return std::find (families.begin(), families.end(), family) != families.end();
}

const XObjectFactory::XCreator* XObjectFactory::xfindCreator (QueltoObjectID objectID, const XObjectIDRow*& row)
{
    xregisterSubsystems();
    row = nullptr;

    // Refused IDs are turned away first and leave the row null, whatever is registered.
    if (XObjectIDTable::XfindRefusedRow (objectID) != nullptr)
        return nullptr;

    row = XObjectIDTable::XfindRow (objectID);

    // The row's distance from the start of the table is its index: a pointer to the third row
    // gives 2. This needs XfindRow to return a pointer into that same array. The slot can be null
    // while the row is set, so callers test the creator, not the row.
    if (row != nullptr)
        return xrowCreators()[(size_t) (row - XObjectIDTable::XgetRows().data())];

    return nullptr;
}

XBaseObject* XObjectFactory::xmake (QueltoObjectID objectID, const XObjectIDRow& row, const XCreator& creator,
                                    const XBaseObject* parent, const void* data)
{
    auto* object = creator (data);

    if (object == nullptr)
        return nullptr;

    // The ID and parent are set before XobjectInitialize so that it can use them; the constructor
    // has run without them. The view ID follows, so the table's value replaces whatever
    // initialising left there.
    object->objectID = objectID;
    object->parent = parent;
    object->XobjectInitialize();
    object->viewObjectID = row.viewObjectID;

    // The mark takes effect only on an object that is also a container, and each one gets an empty
    // registry of its own.
    if (row.nameRegistry)
        if (auto* container = dynamic_cast<XBaseContainer*> (object))
            container->XsetNameRegistry (std::make_unique<XUniqueName>());

    return object;
}

XBaseObject* XObjectFactory::XcreateObject (QueltoObjectID objectID, const XBaseObject* parent, const void* data)
{
    const XObjectIDRow* row = nullptr;

    if (const auto* creator = xfindCreator (objectID, row))
        return xmake (objectID, *row, *creator, parent, data);

    if (auto* refused = XObjectIDTable::XfindRefusedRow (objectID))
    {
        if (refused->kind == QueltoRefusedObjectKind::dspProcessor)
            XLogger::Xlog (XLOG_ERROR, "XBaseObject->XcreateObject: Should not instantiate DSP Processor Object object ID " + juce::String (objectID));
        else
            XLogger::Xlog (XLOG_ERROR, "XBaseObject->XcreateObject: Not Yet Implemented object ID " + juce::String (objectID));

        return nullptr;
    }

    // A listed ID whose class has no creator also ends here, with the same message as an unlisted
    // one.
    XLogger::Xlog (XLOG_ERROR, "XBaseObject->XcreateObject: Unknown object ID " + juce::String (objectID));
    return nullptr;
}

XObjectFactory::XMaker XObjectFactory::XfindMaker (QueltoObjectID objectID)
{
    XMaker maker;
    const XObjectIDRow* row = nullptr;

    // The row is handed over only together with a creator, so a maker's non-null row is proof that
    // it can build.
    if (const auto* creator = xfindCreator (objectID, row))
    {
        maker.objectID = objectID;
        maker.row = row;
        maker.creator = *creator;
    }

    return maker;
}

XBaseObject* XObjectFactory::XMaker::XcreateObject (const XBaseObject* parent, const void* data) const
{
    // An empty maker gives null without a log line.
    return row != nullptr ? xmake (objectID, *row, creator, parent, data) : nullptr;
}

XBaseObject* XBaseObject::XcreateObject (QueltoObjectID objectID, const XBaseObject* parent, const void* data)
{
    return XObjectFactory::XcreateObject (objectID, parent, data);
}
