#pragma once

#include "model/core/QueltoBaseObject.h"
#include "model/core/XObjectIDTable.h"
#include "services/XSameClassCast.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

/** The registration table behind XBaseObject::XcreateObject. Each subsystem registers a
    constructor for the classes of the object ID table that it owns; the table (its rows,
    view object IDs and registry marks) is data, so a registration is one line naming the
    class. IDs whose class is not registered yet are refused like unlisted IDs. */
class XObjectFactory
{
public:
    /** Builds an object of the class; data is what the caller handed to XcreateObject. */
    using XCreator = std::function<XBaseObject* (const void* data)>;

    /** Registers (or replaces) the constructor of a class named in the table. Returns the
        constructor it replaced, empty when there was none. A class the table does not name
        is refused with a log line and an empty result. */
    static XCreator XregisterClass (const juce::String& className, XCreator creator);

    /** Registers a class built without arguments. */
    template <typename ObjectClass>
    static void XregisterClass (const juce::String& className)
    {
        XregisterClass (className, [] (const void*) -> XBaseObject* { return new ObjectClass(); });
    }

    /** Registers a class whose constructor takes the data pointer as DataType*. */
    template <typename ObjectClass, typename DataType>
    static void XregisterClassWithData (const juce::String& className)
    {
        XregisterClass (className, [] (const void* data) -> XBaseObject*
                        { return new ObjectClass (static_cast<DataType*> (const_cast<void*> (data))); });
    }

    /** Whether a constructor is registered for the class. */
    static bool XisClassRegistered (const juce::String& className);

    /** The names of all registered classes. */
    static juce::StringArray XgetRegisteredClassNames();

    /** The family of a listed ID; false for refused and unlisted IDs. */
    static bool XgetObjectFamily (QueltoObjectID objectID, QueltoObjectFamily& family);

    /** Whether the ID is listed with one of the given families. */
    static bool XisObjectOfFamily (QueltoObjectID objectID, std::initializer_list<QueltoObjectFamily> families);

    /** The factory operation itself (XBaseObject::XcreateObject forwards here). The caller
        owns the result; use it where a container adopts the object at once. */
    static XBaseObject* XcreateObject (QueltoObjectID objectID, const XBaseObject* parent, const void* data);

    /** An ID's class looked up once, for making many objects of it: each XcreateObject of the
        maker does what the factory's does after its look-up (the constructor, the object ID,
        parent, initialisation, view ID and name registry). A maker holds its own copy of the
        constructor, so a later registration changes only the makers found after it. */
    class XMaker
    {
    public:
        XMaker() = default;

        /** False for an ID the factory refuses or does not know: make such objects through
            XObjectFactory::XcreateObject, which says why there is none. */
        explicit operator bool() const noexcept { return row != nullptr; }

        /** A new object of the class (the caller owns it); null when the constructor gives none. */
        XBaseObject* XcreateObject (const XBaseObject* parent, const void* data = nullptr) const;

    private:
        friend class XObjectFactory;
        QueltoObjectID objectID = 0;
        const XObjectIDRow* row = nullptr;
        XCreator creator;
    };

    /** The maker of an ID's class; empty (without a log line) when XcreateObject would refuse it. */
    static XMaker XfindMaker (QueltoObjectID objectID);

    /** Builds an object of the wanted class, owned by the caller until a container adopts it
        with release(). Null for an unknown or refused ID, and for an object that is not a T
        (it is deleted here; the caller reports it as it sees fit). */
    template <typename T = XBaseObject>
    static std::unique_ptr<T> XcreateOwned (QueltoObjectID objectID, const XBaseObject* parent, const void* data = nullptr)
    {
        // Deleted through T: a mix-in such as XBaseContainer is reached with a cast instead.
        static_assert (std::is_base_of_v<XBaseObject, T>, "an owned object is held by an object class");
        std::unique_ptr<XBaseObject> object (XcreateObject (objectID, parent, data));

        // Loads and pastes make thousands of objects of a few classes each.
        thread_local XClassRunCast<T, 4> asWanted;

        if (auto* wanted = asWanted (object.get()))
        {
            object.release();
            return std::unique_ptr<T> (wanted);
        }

        return nullptr;
    }

private:
    static std::map<std::string, XCreator>& xcreators();

    /** The creator of each row of the object ID table (null while its class is unregistered),
        kept with the creators by class name so that a creation looks no class name up. */
    static std::vector<const XCreator*>& xrowCreators();

    /** The registered constructor of a listed, registered ID; null otherwise (refused rows
        included). Sets the row when the ID is listed. */
    static const XCreator* xfindCreator (QueltoObjectID objectID, const XObjectIDRow*& row);

    /** The steps after the look-up, shared by the factory and its makers. */
    static XBaseObject* xmake (QueltoObjectID objectID, const XObjectIDRow& row, const XCreator& creator,
                               const XBaseObject* parent, const void* data);
    static void xregisterSubsystems();
};

/** Registers the classes one subsystem owns. */
using XObjectRegistrationFunction = void (*)();

/** Every subsystem's registration function, in one list (XObjectRegistrations.cpp). */
struct XObjectRegistrations
{
    static const std::vector<XObjectRegistrationFunction>& XgetAll();
};
