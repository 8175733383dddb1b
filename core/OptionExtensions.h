// Building options from sequences, single values and dictionaries.
//
// The functions take the thing they read as their first argument. Each group sits in an inline
// namespace named after its holder, so both `Extensions::FirstOrNone(v)` and
// `Extensions::OptionEnumerableExtensions::FirstOrNone(v)` work.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>

#include "core/Option.h"
#include "core/Reference.h"

namespace NuvraGameKit::Extensions {

namespace Detail {

// A sequence that SelectOptional refers to rather than copies. (std::views::all would do, but
// clang 14 cannot instantiate libstdc++ 12's ref_view inside the constraint check of views::all.)
template <class Sequence>
struct ReferredSequence {
    Sequence* sequence = nullptr;
    auto begin() const { return std::ranges::begin(*sequence); }
    auto end() const { return std::ranges::end(*sequence); }
};

// The deferred result of SelectOptional: walking it calls map once per element of the source,
// in order, and yields the contents of the Some results. Each begin() is a new walk. A plain
// range rather than a view_interface, which clang 14 cannot instantiate with libstdc++ 12.
template <std::ranges::input_range Source, class Map>
class SelectOptionalView {
    using Element = std::ranges::range_reference_t<Source>;
    using Result = std::remove_cvref_t<std::invoke_result_t<Map&, Element>>;

public:
    using Value = typename Result::ContentType;

    class Iterator {
    public:
        using value_type = Value;
        using difference_type = std::ptrdiff_t;
        using reference = const Value&;
        using pointer = const Value*;
        using iterator_concept = std::input_iterator_tag;
        using iterator_category = std::input_iterator_tag;

        Iterator() = default;
        Iterator(SelectOptionalView* view, std::ranges::iterator_t<Source> current)
            : _view(view), _current(std::move(current)) {
            Settle();
        }

        const Value& operator*() const { return *_content; }
        Iterator& operator++() {
            ++_current;
            Settle();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(const Iterator& other) const { return _current == other._current; }
        bool operator==(std::default_sentinel_t) const { return _current == std::ranges::end(_view->_source); }

    private:
        // Moves to the next element whose map result is a Some, calling map once per element.
        void Settle() {
            _content.reset();
            for (; _current != std::ranges::end(_view->_source); ++_current) {
                Result result = std::invoke(_view->_map, *_current);
                if (const Value* content = Core::Detail::OptionAccess::Content<Value>(result)) {
                    _content.emplace(*content);
                    return;
                }
            }
        }

        SelectOptionalView* _view = nullptr;
        std::ranges::iterator_t<Source> _current{};
        std::optional<Value> _content;
    };

    SelectOptionalView(Source source, Map map) : _source(std::move(source)), _map(std::move(map)) {}

    Iterator begin() { return Iterator(this, std::ranges::begin(_source)); }
    // Over a common source the result is common too, so it also fills containers directly.
    auto end() {
        if constexpr (std::ranges::common_range<Source>) {
            return Iterator(this, std::ranges::end(_source));
        } else {
            return std::default_sentinel;
        }
    }

private:
    Source _source;
    Map _map;
};

} // namespace Detail

inline namespace OptionEnumerableExtensions {

// A Some of the first element (an empty reference included), or a None for an empty sequence.
template <std::ranges::input_range R>
Core::Option<std::ranges::range_value_t<R>> FirstOrNone(R&& sequence) {
    using T = std::ranges::range_value_t<R>;
    for (auto&& element : sequence) return Core::Option<T>(T(element));
    return Core::Option<T>();
}

// The first element that satisfies predicate; stops at the first match.
template <std::ranges::input_range R, class P>
    requires std::predicate<P&, std::ranges::range_reference_t<R>>
Core::Option<std::ranges::range_value_t<R>> FirstOrNone(R&& sequence, P&& predicate) {
    using T = std::ranges::range_value_t<R>;
    for (auto&& element : sequence) {
        if (std::invoke(predicate, element)) return Core::Option<T>(T(element));
    }
    return Core::Option<T>();
}

// A Some of the last element, or a None for an empty sequence. Walks the whole sequence.
template <std::ranges::input_range R>
Core::Option<std::ranges::range_value_t<R>> LastOrNone(R&& sequence) {
    using T = std::ranges::range_value_t<R>;
    Core::Option<T> last;
    for (auto&& element : sequence) last = Core::Option<T>(T(element));
    return last;
}

// The contents of the Some results of map over sequence, as a deferred sequence. A sequence
// passed as an lvalue is referred to, not copied, and must outlive the result.
template <std::ranges::input_range R, class F>
auto SelectOptional(R&& sequence, F map) {
    if constexpr (std::is_lvalue_reference_v<R>) {
        using Source = Detail::ReferredSequence<std::remove_reference_t<R>>;
        return Detail::SelectOptionalView<Source, F>(Source{&sequence}, std::move(map));
    } else {
        using Source = std::remove_cvref_t<R>;
        return Detail::SelectOptionalView<Source, F>(Source(std::move(sequence)), std::move(map));
    }
}

} // namespace OptionEnumerableExtensions

inline namespace OptionObjectExtensions {

// A Some of obj when condition holds, else a None.
template <class T>
Core::Option<T> When(const T& obj, bool condition) {
    return condition ? Core::Option<T>(obj) : Core::Option<T>();
}

// When(obj, predicate(obj)); predicate is called exactly once.
template <class T, class P>
    requires std::predicate<P&, const T&>
Core::Option<T> When(const T& obj, P&& predicate) {
    const bool condition = std::invoke(predicate, obj);
    return When(obj, condition);
}

// A None for an empty reference, else a Some of obj.
template <class T>
Core::Option<T> NoneIfNull(const T& obj) {
    return When(obj, !Core::IsEmptyReference(obj));
}

} // namespace OptionObjectExtensions

inline namespace OptionDictionaryExtensions {

// A Some of the stored value when key is present (an empty reference included), else a None.
template <class Dictionary, class Key>
    requires requires(const Dictionary& d, const Key& k) {
        typename Dictionary::mapped_type;
        d.find(k) != d.end();
    }
Core::Option<typename Dictionary::mapped_type> TryGetValue(const Dictionary& dictionary, const Key& key) {
    using TValue = typename Dictionary::mapped_type;
    const auto found = dictionary.find(key);
    if (found == dictionary.end()) return Core::Option<TValue>();
    return Core::Option<TValue>(found->second);
}

} // namespace OptionDictionaryExtensions

} // namespace NuvraGameKit::Extensions
