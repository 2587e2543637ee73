#pragma once

#include <type_traits>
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

/** dynamic_cast over a run of objects of a few classes, such as a container's children or the
    parents that points, links and components ask for: the checked cast answers for a class not
    among the last `Classes` ones met, and its answer is kept for that class, so following objects
    of a kept class take the static cast (a T beside From in the class tree takes the checked
    cast when it is one: only its "no" is kept). A class is known by its class record's address:
    a class whose record is met at another address only misses the kept answer. The answer is
    always dynamic_cast's. */
template <typename T, int Classes = 1>
class XClassRunCast
{
public:
    template <typename From>
    T* operator() (From* object)
    {
        if (object == nullptr)
            return nullptr;

        const auto* type = &typeid (*object);

        for (const auto& known : kept)
        {
            if (known.type != type)
                continue;

            if (! known.isT)
                return nullptr;

            if constexpr (std::is_base_of_v<std::remove_cv_t<From>, T>)
                return static_cast<T*> (object);
            else
                return dynamic_cast<T*> (object);
        }

        auto* cast = dynamic_cast<T*> (object);
        kept[next] = { type, cast != nullptr };
        next = (next + 1) % Classes;
        return cast;
    }

private:
    struct Kept
    {
        const std::type_info* type = nullptr;
        bool isT = false;
    };

    Kept kept[Classes];
    int next = 0;
};
