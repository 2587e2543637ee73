#pragma once

#include <typeinfo>

/** The object as a T, where the caller holds an object of T (`known`) and the object is most
    often of exactly the known one's class: a copy being filled in by its original's clone, the
    copies an expanded window makes of a template. That case is one comparison of the two class
    records; any other object gets the checked cast, so the answer is always dynamic_cast's (null
    for an object that is not a T). The checked cast searches the class tree and compares class
    names along it, which is a large part of filling in a copy at every level of a deep clone. */
template <typename T, typename From>
T* XsameClassCast (From* object, const T& known)
{
    if (object != nullptr && typeid (*object) == typeid (known))
        return static_cast<T*> (object);

    return dynamic_cast<T*> (object);
}
