#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// One node of the sidebar's tree of nested tags: 'work/alpha/plan' is plan below alpha below
// work. A node owns its children; `parent` only points back. Nodes are told apart by identity,
// never by name. Main thread only.
//
// Tag paths come from note text, so a path may have any number of parts: nothing here recurses
// over the depth of the tree, neither building, looking up nor freeing a chain.
class QRTag : public std::enable_shared_from_this<QRTag> {
public:
    // A node named after the first part of `name`, holding one chain of nodes for the rest.
    static std::shared_ptr<QRTag> make(const QString &name, const std::shared_ptr<QRTag> &parent = nullptr);
    ~QRTag();
    QRTag(const QRTag &) = delete;
    QRTag &operator=(const QRTag &) = delete;

    // The localised label of the tag section's header: its full name is "".
    static QString headerName();

    QString name;
    std::weak_ptr<QRTag> parent;
    // In the order the sidebar shows them.
    QList<std::shared_ptr<QRTag>> child;
    bool isExpanded = false;

    // Renames the node to the first part of `name` and adds the rest of the path below it.
    void load(const QString &name);
    bool isExpandable() const { return !child.isEmpty(); }
    // The child whose name is the path's first part (exactly, with case) is reported as
    // existing; the rest of the path is not added below it. Otherwise a new child holding the
    // whole path goes where getChildPosition() puts it. The completion gets the child, whether
    // it existed and its index.
    void addChild(const QString &path, const std::function<void(const std::shared_ptr<QRTag> &, bool, int)> &completion);
    // Where `tag` would go among the children in lower-cased name order, after every child of
    // the same lower-cased name.
    int getChildPosition(const QRTag &tag) const;
    std::optional<int> indexOf(const QRTag &tag) const;
    // `index` must be valid.
    void remove(int index);
    void removeChild(const QRTag &tag);
    void removeParent() { parent.reset(); }
    // The child named like the first part of `name`; one level down only.
    std::shared_ptr<QRTag> get(const QString &name) const;
    QString getName() const { return name; }
    // The names from the top joined with "/"; below the header they start after it.
    QString getFullName() const;
    // The node at `path` below this one; the path's first part stands for this node itself.
    std::shared_ptr<QRTag> find(const QString &path) const;
    bool isAlone() const;
    std::shared_ptr<QRTag> getParent() const { return parent.lock(); }
    // A leaf answers true as well.
    bool hasOneChild() const { return child.size() <= 1; }
    // Only with at most one child.
    void removeAllChild();
    // The full names of this node and of every node below it, level by level.
    QStringList getAllChild() const;

private:
    QRTag(const QString &name, const std::shared_ptr<QRTag> &parent);
    // Inserts `tag` at its place; the place it took.
    int insertChild(const std::shared_ptr<QRTag> &tag);
    // Below this node, one node per part, each the only child of the one before.
    void appendChain(const QStringList &parts, qsizetype from);
};
