#pragma once

#include "services/QueltoObjectID.h"

#include <vector>

/** What kind of object an object ID names. Loaders use it to refuse IDs of kinds that may
    not stand where they are read (a view or proxy inside a schematic, a module inside a point). */
enum class QueltoObjectFamily
{
    module,          // DSP modules, option-card modules and control-logic blocks
    component,       // other placeable model components: system components, controls, drawing elements, list entries
    container,       // containers and documents
    device,          // project devices
    point,           // I/O points
    link,            // links
    card,            // option cards of device symbols
    attachment,      // presets, 3rd-party control lists, editing attributes
    proxy,           // device proxies and DSP proxies
    physicalDevice,  // live units
    view,            // views of model objects
    editor           // canvases and editors
};

/** One row of the object ID table: the IDs it covers, the class built, the view object ID the
    new object carries and whether a new container gets a name registry. */
struct XObjectIDRow
{
    const char* objectIDs;   // ascending IDs and closed ranges, e.g. "3-4,116-117"
    const char* className;
    QueltoObjectID viewObjectID;
    bool nameRegistry;
    QueltoObjectFamily family;
};

/** IDs that the factory refuses on purpose, with the reason it logs. */
enum class QueltoRefusedObjectKind
{
    dspProcessor,
    notYetImplemented
};

struct XRefusedObjectIDRow
{
    const char* objectIDs;
    QueltoRefusedObjectKind kind;
};

/** The meaning of every object ID, as data. */
class XObjectIDTable
{
public:
    static const std::vector<XObjectIDRow>& XgetRows();
    static const std::vector<XRefusedObjectIDRow>& XgetRefusedRows();

    /** The row that lists the ID, or null. */
    static const XObjectIDRow* XfindRow (QueltoObjectID objectID);

    /** The refused row that lists the ID, or null. */
    static const XRefusedObjectIDRow* XfindRefusedRow (QueltoObjectID objectID);

    /** The closed ranges of an ID list text, in the order written. */
    static std::vector<std::pair<QueltoObjectID, QueltoObjectID>> XparseRanges (const char* objectIDs);
};
