/*
 * Each node links to its neighbours, and head, tail and count are changed together by every
 * insertion and removal. An iterator holds a node and the list it walks; a null node is past
 * either end. Inserting at a null iterator appends or prepends. Removal moves the removing
 * iterator on, but any other iterator on that node is left pointing at freed memory.
 */
#ifndef QUENDREL_LIST_H
#define QUENDREL_LIST_H

// The game's one container: a doubly linked list of values (in practice pointers).
// The list owns its nodes, never what the values point to.

template <class T> class ListNode {
public:
    explicit ListNode(const T& value) : data(value), next(nullptr), prev(nullptr) {}
    T data;
    ListNode<T>* next;
    ListNode<T>* prev;
};

// Declared ahead because the iterator reads the list's head and tail.
template <class T> class List;

template <class T> class DListIterator {
public:
    // With no list, toFirst and toLast do nothing and the iterator stays invalid.
    DListIterator() : node(nullptr), list(nullptr) {}
    explicit DListIterator(List<T>* l) : node(nullptr), list(l) {}
    DListIterator(List<T>* l, ListNode<T>* n) : node(n), list(l) {}

    void toFirst() {
        if (list) {
            node = list->head;
        }
    }
    void toLast() {
        if (list) {
            node = list->tail;
        }
    }
    void next() {
        if (node) {
            node = node->next;
        }
    }
    void previous() {
        if (node) {
            node = node->prev;
        }
    }
    bool isValid() const { return node != nullptr; }
    // Call only while isValid is true: a null node is not checked.
    T& current() const { return node->data; }

    ListNode<T>* node;
    List<T>* list;
};

template <class T> class List {
public:
    List() : head(nullptr), tail(nullptr), count(0) {}
    ~List() {
        ListNode<T>* n = head;
        while (n) {
            // The next link is read before the node is deleted, since it cannot be read
            // afterwards.
            ListNode<T>* const following = n->next;
            delete n;
            n = following;
        }
    }
    // A copy would share the nodes, and both destructors would delete them.
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    void append(const T& value) {
        ListNode<T>* const n = new ListNode<T>(value);
        // An empty list has both ends null, so the new node becomes both.
        if (!tail) {
            head = tail = n;
        } else {
            n->prev = tail;
            tail->next = n;
            tail = n;
        }
        count++;
    }

    void prepend(const T& value) {
        ListNode<T>* const n = new ListNode<T>(value);
        if (!head) {
            head = tail = n;
        } else {
            n->next = head;
            head->prev = n;
            head = n;
        }
        count++;
    }

    // Example: list A, C with at on A; B gets prev A and next C, C.prev and A.next become B. When
    // at is the tail, the new node becomes the tail.
    void insertAfter(const DListIterator<T>& at, const T& value) {
        if (!at.node) {
            append(value);
            return;
        }
        ListNode<T>* const n = new ListNode<T>(value);
        n->prev = at.node;
        n->next = at.node->next;
        if (at.node->next) {
            at.node->next->prev = n;
        } else {
            tail = n;
        }
        at.node->next = n;
        count++;
    }

    void insertBefore(const DListIterator<T>& at, const T& value) {
        if (!at.node) {
            prepend(value);
            return;
        }
        ListNode<T>* const n = new ListNode<T>(value);
        n->next = at.node;
        n->prev = at.node->prev;
        if (at.node->prev) {
            at.node->prev->next = n;
        } else {
            head = n;
        }
        at.node->prev = n;
        count++;
    }

    // Unlinks the node the iterator stands on; the iterator moves on to the next node.
    void remove(DListIterator<T>& at) {
        ListNode<T>* const n = at.node;
        if (!n) {
            return;
        }
        if (n == head) {
            head = n->next;
        }
        if (n == tail) {
            tail = n->prev;
        }
        if (n->prev) {
            n->prev->next = n->next;
        }
        if (n->next) {
            n->next->prev = n->prev;
        }
        // Taken before the delete, so a loop that removes while walking goes on with the next
        // node.
        at.node = n->next;
        delete n;
        count--;
        // Removing the only node sets both ends to null above; this keeps tail null whenever head
        // is.
        if (!head) {
            tail = nullptr;
        }
    }

    void removeHead() {
        if (!head) {
            return;
        }
        ListNode<T>* const n = head;
        head = n->next;
        if (head) {
            head->prev = nullptr;
        } else {
            tail = nullptr;
        }
        delete n;
        count--;
    }

    ListNode<T>* head;
    ListNode<T>* tail;
    // Kept in step by each insertion and removal, never counted by walking.
    int count;
};

#endif
