#ifndef QUENDREL_CALLBACK_H
#define QUENDREL_CALLBACK_H

// A widget reports its events by calling back into the screen that made it. A callback binds
// one object to one of its member functions; the widget keeps its own heap copy (clone) and
// calls it without knowing the screen's class. The bound object must outlive the holder.

class Callback0Base {
public:
    virtual void operator()() const = 0;
    virtual Callback0Base* clone() const = 0;
    // Holders delete their clones through this base.
    virtual ~Callback0Base() {}
};

template <class T>
class Callback0 : public Callback0Base {
public:
    typedef void (T::*Method)();

    Callback0(T* target, Method function) : object(target), method(function) {}

    void operator()() const override { (object->*method)(); }
    Callback0Base* clone() const override { return new Callback0<T>(object, method); }

    T* object;
    Method method;
};

template <class A>
class Callback1Base {
public:
    virtual void operator()(A argument) const = 0;
    virtual Callback1Base<A>* clone() const = 0;
    virtual ~Callback1Base() {}
};

template <class A, class T>
class Callback1 : public Callback1Base<A> {
public:
    typedef void (T::*Method)(A);

    Callback1(T* target, Method function) : object(target), method(function) {}

    void operator()(A argument) const override { (object->*method)(argument); }
    Callback1Base<A>* clone() const override { return new Callback1<A, T>(object, method); }

    T* object;
    Method method;
};

#endif
