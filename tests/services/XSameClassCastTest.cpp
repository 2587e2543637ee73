#include "services/XSameClassCast.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace XSameClassCastTestClasses
{
    struct Base { virtual ~Base() = default; };
    struct Mixin { virtual ~Mixin() = default; int weight = 3; };
    struct Sizable : Base { int width = 1; };
    struct Dial : Sizable {};
    struct Label : Mixin, Sizable {};   // the wanted part is not at the start of the object
    struct Plain : Base {};
    struct Other : Plain {};
}

using namespace XSameClassCastTestClasses;

// Over runs of objects of few classes, and over a class change at every step, the run cast
// answers as the checked cast does: the same pointer, null for an object that is not one;
// also when it keeps several classes, and for a class beside the asked one in the class tree.
TEST (XSameClassCastTest, TheRunCastAnswersAsTheCheckedCastForEveryOrderOfClasses)
{
    std::vector<std::unique_ptr<Base>> objects;
    objects.push_back (std::make_unique<Dial>());
    objects.push_back (std::make_unique<Dial>());
    objects.push_back (std::make_unique<Plain>());
    objects.push_back (std::make_unique<Plain>());
    objects.push_back (std::make_unique<Label>());
    objects.push_back (std::make_unique<Label>());
    objects.push_back (std::make_unique<Other>());
    objects.push_back (std::make_unique<Sizable>());
    objects.push_back (std::make_unique<Dial>());

    const std::vector<std::vector<int>> orders {
        { 0, 1, 8, 0, 1 },                  // one class throughout
        { 0, 2, 1, 3, 8, 2 },               // the class changes at every step
        { 2, 3, 2, 6, 6, 3 },               // none of them is one
        { 4, 5, 4, 0, 5, 7, 4 },            // the part sits inside the object
        { 0, -1, 1, -1, -1, 2, 8 },         // nulls between them
    };

    for (size_t o = 0; o < orders.size(); ++o)
    {
        XClassRunCast<Sizable> asSizable;
        XClassRunCast<Plain> asPlain;
        XClassRunCast<Sizable, 3> asSizableOfThree;
        XClassRunCast<Mixin, 2> asMixin;   // Mixin is no base of Base: a cast across the tree

        for (int index : orders[o])
        {
            Base* object = index < 0 ? nullptr : objects[(size_t) index].get();
            EXPECT_EQ (asSizable (object), dynamic_cast<Sizable*> (object)) << "order " << o << ", object " << index;
            EXPECT_EQ (asPlain (object), dynamic_cast<Plain*> (object)) << "order " << o << ", object " << index;
            EXPECT_EQ (asSizableOfThree (object), dynamic_cast<Sizable*> (object)) << "order " << o << ", object " << index;
            EXPECT_EQ (asMixin (object), dynamic_cast<Mixin*> (object)) << "order " << o << ", object " << index;
        }
    }
}
