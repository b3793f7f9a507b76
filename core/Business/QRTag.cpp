/*
 * Builds, searches and frees a tree of tag nodes made from slash-separated paths. make() creates
 * the first node of a path and leaves the other parts to appendChain(); addChild() looks for an
 * existing child first and otherwise inserts a new chain where getChildPosition() says. Ownership
 * runs down through `child`, while upward steps lock the weak `parent`. A node must already be
 * held by a shared_ptr when children are added to it, since that goes through shared_from_this().
 * Full names are not stored but put together from the ancestors on demand.
 */
#include "core/Business/QRTag.h"

#include "core/Extensions/TagPaths.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

// The full name of a node named `name` below a node whose full name is `above`.
QString fullName(const QString &above, const QString &name) {
    // Below the header `above` is empty, so a top tag comes out as "work" and not "/work".
    if (!above.isEmpty())
        return above + u'/' + name;
    return name == QRTag::headerName() ? QString() : name;
}

} // namespace

QRTag::QRTag(const QString &name, const std::shared_ptr<QRTag> &parent) : name(name), parent(parent) {}

QRTag::~QRTag() {
    // Freed through a work list: letting each node free its children would take one stack
    // frame per level. Nodes still held elsewhere keep their children.
    std::vector<std::shared_ptr<QRTag>> pending(child.cbegin(), child.cend());
    // `pending` has its own references, so this list must let go first; otherwise the direct
    // children would still count 2 below and be skipped.
    child.clear();
    while (!pending.empty()) {
        std::shared_ptr<QRTag> node = std::move(pending.back());
        pending.pop_back();
        // A count of 1 means `node` is the last owner. Its children move to the work list, so its
        // own destructor, run at the end of this turn, finds an empty list and goes no deeper.
        if (node.use_count() == 1) {
            pending.insert(pending.end(), node->child.cbegin(), node->child.cend());
            node->child.clear();
        }
    }
}

std::shared_ptr<QRTag> QRTag::make(const QString &name, const std::shared_ptr<QRTag> &parent) {
    const QStringList parts = name.split(u'/');
    // The shared_ptr must exist before appendChain() runs, which calls shared_from_this(). The
    // node only gets its back pointer here: entering it in the parent's list is left to the
    // caller, as addChild() does.
    std::shared_ptr<QRTag> node(new QRTag(parts.size() < 2 ? name : parts.first(), parent));
    node->appendChain(parts, 1);
    return node;
}

QString QRTag::headerName() {
    return QCoreApplication::translate("QRTag", "Tags", "Sidebar label");
}

void QRTag::appendChain(const QStringList &parts, qsizetype from) {
    std::shared_ptr<QRTag> above = shared_from_this();
    // For work/alpha/plan and `from` 1, alpha goes below this node and plan below alpha.
    for (qsizetype i = from; i < parts.size(); ++i) {
        std::shared_ptr<QRTag> next(new QRTag(parts.at(i), above));
        above->insertChild(next);
        above = std::move(next);
    }
}

// Given "a/b/c", the node becomes a and addChild() gets "b/c". Children already present stay, and
// if one of them is named b, c is not added.
void QRTag::load(const QString &newName) {
    const QStringList parts = newName.split(u'/');
    name = newName;
    if (parts.size() < 2)
        return;
    addChild(parts.mid(1).join(u'/'), {});
    name = parts.first();
}

void QRTag::addChild(const QString &path,
                     const std::function<void(const std::shared_ptr<QRTag> &, bool, int)> &completion) {
    const QString first = firstPathPart(path);
    for (qsizetype i = 0; i < child.size(); ++i) {
        if (child.at(i)->name == first) {
            if (completion)
                completion(child.at(i), true, int(i));
            return;
        }
    }
    const std::shared_ptr<QRTag> made = make(path, shared_from_this());
    // Inserted before the completion runs, so the index it receives is already valid in `child`.
    const int at = insertChild(made);
    if (completion)
        completion(made, false, at);
}

int QRTag::insertChild(const std::shared_ptr<QRTag> &tag) {
    const int at = getChildPosition(*tag);
    child.insert(at, tag);
    return at;
}

// The index counts in a sorted copy, so it fits `child` only while that list is in the same order.
int QRTag::getChildPosition(const QRTag &tag) const {
    struct Keyed {
        QString key;
        const QRTag *node;
    };
    std::vector<Keyed> sorted;
    sorted.reserve(size_t(child.size()) + 1);
    for (const auto &node : child)
        sorted.push_back({node->name.toLower(), node.get()});
    // Pushed last, and kept last among equal keys by the stable sort: with children alpha and
    // Beta, a new beta gets 2.
    sorted.push_back({tag.name.toLower(), &tag});
    std::stable_sort(sorted.begin(), sorted.end(), [](const Keyed &a, const Keyed &b) { return a.key < b.key; });
    const auto found = std::find_if(sorted.cbegin(), sorted.cend(), [&](const Keyed &k) { return k.node == &tag; });
    return found == sorted.cend() ? 0 : int(found - sorted.cbegin());
}

std::optional<int> QRTag::indexOf(const QRTag &tag) const {
    for (qsizetype i = 0; i < child.size(); ++i) {
        if (child.at(i).get() == &tag)
            return int(i);
    }
    return std::nullopt;
}

void QRTag::remove(int index) {
    // Only the owning reference goes; the removed node keeps its `parent` pointer.
    child.removeAt(index);
}

void QRTag::removeChild(const QRTag &tag) {
    child.removeIf([&](const std::shared_ptr<QRTag> &node) { return node.get() == &tag; });
}

std::shared_ptr<QRTag> QRTag::get(const QString &wanted) const {
    const QString first = firstPathPart(wanted);
    for (const auto &node : child) {
        if (node->name == first)
            return node;
    }
    return nullptr;
}

QString QRTag::getFullName() const {
    std::vector<const QRTag *> chain{this};
    // Collected from this node up to the top, then read backwards so that the top name comes
    // first.
    for (auto above = parent.lock(); above; above = above->parent.lock())
        chain.push_back(above.get());
    // Appended in place: a deep chain would otherwise copy its name once per level.
    QString result;
    for (auto node = chain.crbegin(); node != chain.crend(); ++node) {
        if (!result.isEmpty()) {
            result += u'/';
            result += (*node)->name;
        } else {
            result = fullName(result, (*node)->name);
        }
    }
    return result;
}

std::shared_ptr<QRTag> QRTag::find(const QString &path) const {
    // Walks the path by position: cutting off the rest at each level would copy it per level.
    const QRTag *node = this;
    qsizetype slash = path.indexOf(u'/');
    while (true) {
        // On the node work, "work/alpha/plan" has its first slash at 4: the first turn takes alpha
        // from 5 up to the slash at 10, the second takes plan from 11 to the end. Without a slash
        // the part is empty, so only a child with an empty name could match.
        const qsizetype from = slash < 0 ? path.size() : slash + 1;
        slash = slash < 0 ? -1 : path.indexOf(u'/', from);
        const QStringView part = QStringView(path).mid(from, slash < 0 ? -1 : slash - from);
        std::shared_ptr<QRTag> found;
        for (const auto &candidate : node->child) {
            if (candidate->name == part) {
                found = candidate;
                break;
            }
        }
        // The rest was a single part: that child is the one.
        if (!found || slash < 0)
            return found;
        // A plain pointer is enough once `found` is released, because the parent's list still owns
        // the node.
        node = found.get();
    }
}

bool QRTag::isAlone() const {
    // A node without a living parent does not count as alone.
    const auto above = parent.lock();
    return above && above->child.size() == 1 && above->child.first().get() == this;
}

void QRTag::removeAllChild() {
    if (child.size() <= 1)
        child.clear();
}

QStringList QRTag::getAllChild() const {
    const QString own = getFullName();
    QStringList result{own};
    struct Pending {
        const QRTag *node;
        QString above;
    };
    // Each entry carries its parent's full name, so a name grows by one part per level instead of
    // being rebuilt from the top.
    std::vector<Pending> level;
    for (const auto &node : child)
        level.push_back({node.get(), own});
    while (!level.empty()) {
        std::vector<Pending> next;
        for (const Pending &item : level) {
            const QString full = fullName(item.above, item.node->name);
            result.append(full);
            for (const auto &node : item.node->child)
                next.push_back({node.get(), full});
        }
        level = std::move(next);
    }
    return result;
}
