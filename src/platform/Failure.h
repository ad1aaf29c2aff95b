#pragma once
#include <QString>

#include <optional>
#include <utility>

// A failure of a step that a handler reports in its error box: a number and a description.
struct Failure
{
    int number = 0;
    QString description;
};

// Runs a step that may throw Failure (the web view's operations do) and gives the failure back
// instead, for the caller to show or to ignore.
template <class Step>
[[nodiscard]] std::optional<Failure> failureOf(Step step)
{
    try {
        step();
    } catch (const Failure &failure) {
        return failure;
    }
    return std::nullopt;
}

// Runs such a step where a failure is shown nowhere: the browser window's own commands, after
// which the page simply stays as it was.
template <class Step>
void ignoringFailure(Step step)
{
    (void)failureOf(std::move(step));
}
