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

/** dynamic_cast over a run of objects of a few classes, such as a container's children or an
    expanded window's copies: the checked cast answers for each class that differs from the one
    asked about last, and its answer is kept for that class, so the following objects of the
    same class take the static cast. The answer is always dynamic_cast's, for a T that its
    objects reach from From along one path. */
template <typename T>
class XClassRunCast
{
public:
    template <typename From>
    T* operator() (From* object)
    {
        if (object == nullptr)
            return nullptr;

        const auto& type = typeid (*object);

        if (lastClass == nullptr || type != *lastClass)
        {
            auto* cast = dynamic_cast<T*> (object);
            lastClass = &type;
            lastIsT = cast != nullptr;
            return cast;
        }

        return lastIsT ? static_cast<T*> (object) : nullptr;
    }

private:
    const std::type_info* lastClass = nullptr;
    bool lastIsT = false;
};
