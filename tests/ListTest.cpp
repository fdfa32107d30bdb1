/*
 * Tests the doubly linked List and its DListIterator: inserting around an iterator or at either
 * end, removing through an iterator or at the head, and walking both ways. It also checks that the
 * head, tail and count fields stay consistent down to an empty list.
 */
#include <gtest/gtest.h>

#include "frame/List.h"

// Walks index steps forward from the head and returns the value there, so the tests read positions
// only through the iterator.
static int valueAt(List<int>& list, int index)
{
    DListIterator<int> it(&list);
    it.toFirst();
    for (int i = 0; i < index; i++) {
        it.next();
    }
    return it.current();
}

TEST(List, AppendPrependAndInsertAroundAnIterator)
{
    List<int> list;
    DListIterator<int> none(&list);
    list.insertAfter(none, 2);  // no node: append, also on an empty list
    list.insertBefore(none, 1); // no node: prepend
    list.append(4);
    DListIterator<int> it(&list);
    it.toLast();
    // The iterator sits on the tail, 4, so 3 goes in before it and 5 goes after it, and 5 becomes
    // the new tail.
    list.insertBefore(it, 3);
    list.insertAfter(it, 5);
    ASSERT_EQ(list.count, 5);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(valueAt(list, i), i + 1);
    }
    EXPECT_EQ(list.tail->data, 5);
    EXPECT_EQ(list.head->prev, nullptr);
    EXPECT_EQ(list.tail->next, nullptr);
}

TEST(List, RemovingMovesTheIteratorToTheNextNode)
{
    List<int> list;
    for (int i = 1; i <= 3; i++) {
        list.append(i);
    }
    DListIterator<int> it(&list);
    it.toFirst();
    it.next();
    list.remove(it);
    ASSERT_TRUE(it.isValid());
    EXPECT_EQ(it.current(), 3);
    list.remove(it); // the tail: the iterator ends on no node
    EXPECT_FALSE(it.isValid());
    EXPECT_EQ(list.tail->data, 1);
    EXPECT_EQ(list.count, 1);
    it.toFirst();
    list.remove(it);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.count, 0);
    EXPECT_FALSE(it.isValid());
    list.remove(it); // on no node: nothing happens
    EXPECT_EQ(list.count, 0);
}

TEST(List, RemoveHeadAndWalkBothWays)
{
    List<int> list;
    list.removeHead();
    for (int i = 1; i <= 3; i++) {
        list.append(i);
    }
    list.removeHead();
    EXPECT_EQ(list.head->data, 2);
    EXPECT_EQ(list.head->prev, nullptr);
    DListIterator<int> it(&list);
    int sum = 0;
    // Reading from the tail back gives 3 and then 2, so sum goes from 3 to 32.
    for (it.toLast(); it.isValid(); it.previous()) {
        sum = sum * 10 + it.current();
    }
    EXPECT_EQ(sum, 32);
    list.removeHead();
    list.removeHead();
    EXPECT_EQ(list.tail, nullptr);
}

TEST(List, DestroyingAListOfPointersLeavesTheObjects)
{
    int* const value = new int(7);
    {
        List<int*> list;
        list.append(value);
    }
    EXPECT_EQ(*value, 7);
    delete value;
}
