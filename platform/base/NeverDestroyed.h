#pragma once
// An object of static lifetime that is built on first use and never destroyed.
//
// The destructors of statics run at exit in the reverse order of their construction, which across
// files nobody chooses: a static whose destructor frees a block, a GDI object or a window would
// reach a table that may already be gone. Every table that such a destructor may reach, and every
// static whose destructor would reach one, lives here instead, so that nothing is torn down at
// exit and the process's end frees what they hold. What they hold stays reachable from their
// storage, so the leak checker does not count it.

#include <new>
#include <utility>

template<typename T>
class NeverDestroyed {
public:
    template<typename... Arguments>
    explicit NeverDestroyed(Arguments&&... arguments)
    {
        ::new (static_cast<void*>(m_storage)) T(std::forward<Arguments>(arguments)...);
    }
    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;
    ~NeverDestroyed() = default;

    T& get() { return *std::launder(reinterpret_cast<T*>(m_storage)); }
    T& operator*() { return get(); }
    T* operator->() { return &get(); }

private:
    alignas(T) unsigned char m_storage[sizeof(T)];
};
