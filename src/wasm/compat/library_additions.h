// What the web engine's standard library, older than its compiler, lacks of C++20's and the
// engine uses: std::bit_cast (the compiler has it built in) and std::make_unique_for_overwrite.
#pragma once

#include <bit>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace std {

template <typename To, typename From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}

template <typename T>
requires(!is_array_v<T>) unique_ptr<T> make_unique_for_overwrite() {
    return unique_ptr<T>(new T);
}

template <typename T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t size) {
    return unique_ptr<T>(new remove_extent_t<T>[size]);
}

}  // namespace std
