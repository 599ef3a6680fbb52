#pragma once

#include "app/global_widgets/error_dialog.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

class QStackedLayout;

namespace vn {

// Whether a declared data type is a list or a map, for the empty view of AppAsyncBuilder. The test
// is on the declared type, not on the value.
template<typename T> struct IsListType : std::false_type
{
};
template<typename U> struct IsListType<QList<U>> : std::true_type
{
};
template<typename U, typename A> struct IsListType<std::vector<U, A>> : std::true_type
{
};
template<typename T> struct IsMapType : std::false_type
{
};
template<typename K, typename V> struct IsMapType<QMap<K, V>> : std::true_type
{
};
template<typename K, typename V> struct IsMapType<QHash<K, V>> : std::true_type
{
};
template<typename K, typename V, typename C, typename A>
struct IsMapType<std::map<K, V, C, A>> : std::true_type
{
};
template<typename T> struct IsOptional : std::false_type
{
};
template<typename U> struct IsOptional<std::optional<U>> : std::true_type
{
};

// The view of AppAsyncBuilder that does not depend on the data type: one child at a time, each new
// one cross-fading in over 300 ms.
class AsyncBuilderBase : public QWidget
{
    Q_OBJECT
public:
    QWidget *current() const { return m_current; }

    // The red "Erro" button that opens the error dialog with the error.
    static QWidget *errorButton(const ErrorDetails &error);
    static QWidget *defaultLoading();

protected:
    explicit AsyncBuilderBase(QWidget *parent);

    // Shows view (an empty box when null) in place of the current one.
    void show(QWidget *view);
    // A new generation: answers of earlier futures are dropped.
    int nextGeneration() { return ++m_generation; }
    bool isGeneration(int g) const { return g == m_generation; }

private:
    QStackedLayout *m_stack;
    QPointer<QWidget> m_current;
    int m_generation = 0;
};

// Waits for a future and shows, in turn, the waiting view, then the view built from the data, from
// the error, or the empty view for an empty list or map. setFuture() waits afresh (the reload that
// a rebuild with a new future makes).
template<typename T> class AppAsyncBuilder : public vn::AsyncBuilderBase
{
public:
    struct Params
    {
        std::function<QWidget *(const T &)> builder {};
        // For an error, and with no error for an absent result; may build nothing.
        std::function<QWidget *(const std::optional<ErrorDetails> &)> errorBuilder {};
        std::function<QWidget *()> emptyBuilder {};
        std::function<QWidget *()> loading {};
    };

    AppAsyncBuilder(QCoro::Task<T> future, Params params, QWidget *parent = nullptr)
        : AsyncBuilderBase(parent), m_params(std::move(params))
    {
        setFuture(std::move(future));
    }

    void setFuture(QCoro::Task<T> future)
    {
        const int generation = nextGeneration();
        show(m_params.loading ? m_params.loading() : defaultLoading());
        await(QPointer<AppAsyncBuilder>(this), generation, std::move(future));
    }

private:
    static QCoro::Task<void> await(
        QPointer<AppAsyncBuilder> self, int generation, QCoro::Task<T> future)
    {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(co_await std::move(future));
        } catch (...) {
            error = std::current_exception();
        }
        if (!self || !self->isGeneration(generation))
            co_return;
        if (error)
            self->showError(ErrorDetails(error));
        else
            self->showValue(*value);
    }

    void showError(const ErrorDetails &error)
    {
        QWidget *view = m_params.errorBuilder ? m_params.errorBuilder(error) : errorButton(error);
        show(view);
    }

    void showValue(const T &value)
    {
        if constexpr (vn::IsOptional<T>::value) {
            if (!value.has_value()) {
                show(m_params.errorBuilder ? m_params.errorBuilder(std::nullopt) : nullptr);
                return;
            }
        }
        if constexpr (vn::IsListType<T>::value || vn::IsMapType<T>::value) {
            if (value.empty()) {
                show(m_params.emptyBuilder ? m_params.emptyBuilder() : nullptr);
                return;
            }
        }
        show(m_params.builder ? m_params.builder(value) : nullptr);
    }

    Params m_params;
};

} // namespace vn
