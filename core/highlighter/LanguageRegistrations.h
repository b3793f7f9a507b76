#pragma once

class CodeHighlighter;

// Registers every built-in language table with the highlighter, in the fixed order that
// decides which table keeps a word two of them claim. Called once per process, by the
// first highlighter.
void registerBuiltInLanguages(CodeHighlighter &highlighter);
