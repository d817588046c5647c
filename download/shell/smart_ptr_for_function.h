// A scope guard that calls a plain function once when it goes out of scope;
// main arranges its shutdown calls with it.
#pragma once

class disabled_copying {
public:
    disabled_copying() = default;
    virtual ~disabled_copying() {}
    disabled_copying(const disabled_copying &) = delete;
};

class disabled_assignment {
public:
    disabled_assignment() = default;
    virtual ~disabled_assignment() {}
    disabled_assignment &operator=(const disabled_assignment &) = delete;
};

class disabled_copying_and_assignment : public disabled_copying, public disabled_assignment {};

template <typename Function> class smart_ptr_for_function : public disabled_copying_and_assignment {
public:
    explicit smart_ptr_for_function(Function function) : m_function(function) {}
    ~smart_ptr_for_function() override
    {
        if (m_function)
            (void)m_function();
    }

private:
    Function m_function;
};
