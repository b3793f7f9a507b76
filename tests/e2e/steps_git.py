"""A folder under git: commit and push to a bare remote, the note's history, and restoring a revision."""

from session import StepSkipped


def commit_push_and_history(w):
    raise StepSkipped("not in this walk yet: commit and push from a folder's settings")
