#pragma once

// One visitor made of several lambdas, for std::visit over a variant such as SidebarEntry.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;
