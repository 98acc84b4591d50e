#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace quillmet::shell {

// Shared state looked up by its type, one value per type. Registered by the
// setup step before the pages load and then only read; used on the main
// thread (a value that other threads reach guards itself).
class SharedStateRegistry {
  public:
    // Registers the value; false (and the value dropped) when one of this
    // type is already there, so a first registration is never replaced.
    template <typename T>
    bool manage(std::shared_ptr<T> value) {
        return m_values.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
    }

    // The registered value, or null while none is.
    template <typename T>
    std::shared_ptr<T> get() const {
        auto found = m_values.find(std::type_index(typeid(T)));
        if (found == m_values.end()) return nullptr;
        return std::static_pointer_cast<T>(found->second);
    }

    void clear() { m_values.clear(); }

  private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_values;
};

}  // namespace quillmet::shell
