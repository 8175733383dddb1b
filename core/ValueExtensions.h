// Conditional calls on booleans and on references: each calls exactly one callable or none.
//
// BooleanExtensions and ObjectExtensions are inline namespaces of NuvraGameKit::Extensions.
// A "reference" is any type that core/Reference.h counts as one (pointers, smart pointers,
// std::function, std::optional, the engine's Ref); other types are rejected at compile time.
#pragma once

#include <functional>
#include <utility>

#include "core/Reference.h"

namespace NuvraGameKit::Extensions {

inline namespace BooleanExtensions {

template <class F>
void If(bool value, F&& trueLambda) {
    if (value) std::invoke(trueLambda);
}

template <class F>
void IfNot(bool value, F&& trueLambda) {
    if (!value) std::invoke(trueLambda);
}

template <class F, class G>
void IfOrElse(bool value, F&& trueLambda, G&& falseLamda) {
    if (value) {
        std::invoke(trueLambda);
    } else {
        std::invoke(falseLamda);
    }
}

template <class F, class G>
void IfNotOrElse(bool value, F&& trueLambda, G&& falseLamda) {
    IfOrElse(!value, std::forward<F>(trueLambda), std::forward<G>(falseLamda));
}

} // namespace BooleanExtensions

inline namespace ObjectExtensions {

template <class R, class F>
    requires Core::IsReferenceType<R>
void NotNull(const R& value, F&& trueLambda) {
    If(!Core::IsEmptyReference(value), std::forward<F>(trueLambda));
}

template <class R, class F, class G>
    requires Core::IsReferenceType<R>
void NotNullOrElse(const R& value, F&& trueLambda, G&& falseLambda) {
    IfOrElse(!Core::IsEmptyReference(value), std::forward<F>(trueLambda), std::forward<G>(falseLambda));
}

template <class R, class F>
    requires Core::IsReferenceType<R>
void Null(const R& value, F&& trueLambda) {
    If(Core::IsEmptyReference(value), std::forward<F>(trueLambda));
}

template <class R, class F, class G>
    requires Core::IsReferenceType<R>
void NullOrElse(const R& value, F&& trueLambda, G&& falseLambda) {
    IfOrElse(Core::IsEmptyReference(value), std::forward<F>(trueLambda), std::forward<G>(falseLambda));
}

} // namespace ObjectExtensions

} // namespace NuvraGameKit::Extensions
