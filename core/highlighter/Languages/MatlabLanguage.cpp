/*
 * Holds the highlighting data for MATLAB, filled in by the constructor and not changed by any
 * other code here. Most of the table is a long list of function names, since MATLAB offers much of
 * its work through ordinary named functions. The modes deal with what a word list cannot express:
 * comments, the names after function and classdef, quotes and the forms of numbers. The quote
 * needs the most care, because in MATLAB the same character opens a text and transposes a matrix.
 */
#include "core/highlighter/Languages/MatlabLanguage.h"

#include "core/highlighter/CommonModes.h"

// Plain data. The order of the classes and modes decides which match wins where two meet, so
// both stay exactly as listed, words listed twice included.
MatlabLanguage::MatlabLanguage() {
    name = "MATLAB";
    // MATLAB source files use the extension m. The lower-case matlab is listed because, compared
    // exactly, it differs from the upper-case display name.
    aliases = QStringList{"matlab", "m"};
    // With exact case the literal list has to carry both inf and Inf, and both nan and NaN. Names
    // that differ from an entry by case alone stay ordinary text as far as these lists go, for
    // instance a variable called Sum beside the function sum.
    caseInsensitive = false;
    // The words true and false are under both literal and built_in, so the class order decides
    // between them. The word class is a built_in because in MATLAB class(x) is a function that
    // returns the type name; the keyword that starts a class is classdef. In the same way and, or,
    // not and xor are functions here, not keywords. The keyword end closes blocks but also means
    // the last index in x(end), and the list makes no difference between the two. A new function
    // name belongs in built_in, and its spelling must match the source exactly.
    keywords = Keywords{
        {"keyword",
         {
             "break", "case", "catch", "classdef", "continue", "else", "elseif", "end", "for", "function",
             "global", "if", "otherwise", "parfor", "persistent", "return", "spmd", "switch", "try", "while",
             "arguments", "properties", "methods", "events", "enumeration",
         }},
        {"literal",
         {
             "true", "false", "inf", "Inf", "nan", "NaN", "eps", "pi",
         }},
        {"built_in",
         {
             "abs", "acos", "acosh", "acot", "acoth", "acsc", "acsch", "angle", "asec", "asech", "asin",
             "asinh", "atan", "atan2", "atanh", "ceil", "complex", "conj", "cos", "cosh", "cot", "coth",
             "csc", "csch", "exp", "fix", "floor", "imag", "isreal", "log", "log10", "log2", "real", "round",
             "sec", "sech", "sign", "sin", "sinh", "sqrt", "tan", "tanh", "mod", "rem", "gcd", "lcm", "det",
             "eig", "inv", "pinv", "rank", "trace", "norm", "cond", "rcond", "expm", "logm", "sqrtm", "chol",
             "lu", "qr", "svd", "schur", "hess", "balance", "kron", "cross", "dot", "size", "length",
             "numel", "ndims", "isempty", "isequal", "isequaln", "zeros", "ones", "eye", "rand", "randn",
             "randi", "true", "false", "diag", "tril", "triu", "reshape", "repmat", "cat", "horzcat",
             "vertcat", "transpose", "ctranspose", "permute", "ipermute", "circshift", "flip", "fliplr",
             "flipud", "rot90", "squeeze", "shiftdim", "find", "sort", "sortrows", "issorted", "unique",
             "union", "intersect", "setdiff", "setxor", "ismember", "max", "min", "sum", "prod", "mean",
             "median", "mode", "std", "var", "cov", "corrcoef", "all", "any", "and", "or", "not", "xor",
             "isnan", "isinf", "isfinite", "logical", "bitand", "bitor", "bitxor", "bitcmp", "bitshift",
             "bitget", "bitset", "char", "string", "strcat", "strcmp", "strcmpi", "strncmp", "strncmpi",
             "strfind", "strrep", "strsplit", "strjoin", "strip", "lower", "upper", "sprintf", "fprintf",
             "sscanf", "num2str", "str2num", "str2double", "int2str", "mat2str", "blanks", "deblank",
             "strtrim", "pad", "strip", "double", "single", "int8", "int16", "int32", "int64", "uint8",
             "uint16", "uint32", "uint64", "cast", "typecast", "class", "isa", "isnumeric", "ischar",
             "isstring", "islogical", "iscell", "isstruct", "istable", "ismatrix", "isvector", "isscalar",
             "isrow", "iscolumn", "cell", "cell2mat", "cellstr", "num2cell", "mat2cell", "cellfun",
             "celldisp", "struct", "struct2cell", "fieldnames", "isfield", "rmfield", "orderfields",
             "structfun", "load", "save", "importdata", "readmatrix", "readtable", "readcell", "writematrix",
             "writetable", "writecell", "xlsread", "xlswrite", "csvread", "csvwrite", "dlmread", "dlmwrite",
             "textscan", "fopen", "fclose", "fread", "fwrite", "fprintf", "fscanf", "fgetl", "fgets",
             "frewind", "fseek", "ftell", "feof", "ferror", "plot", "plot3", "scatter", "scatter3", "bar",
             "barh", "histogram", "pie", "pie3", "surf", "mesh", "contour", "contourf", "imagesc", "image",
             "imshow", "pcolor", "quiver", "quiver3", "streamline", "fill", "fill3", "area", "stem", "stem3",
             "stairs", "errorbar", "polarplot", "compass", "feather", "comet", "comet3", "title", "xlabel",
             "ylabel", "zlabel", "legend", "colorbar", "colormap", "grid", "box", "axis", "xlim", "ylim",
             "zlim", "hold", "subplot", "figure", "clf", "cla", "close", "axes", "gca", "gcf", "set", "get",
             "text", "annotation", "line", "patch", "rectangle", "saveas", "print", "histcounts",
             "histogram", "cumsum", "cumprod", "cummax", "cummin", "movsum", "movmean", "movmedian",
             "movmax", "movmin", "movstd", "movvar", "diff", "gradient", "del2", "trapz", "cumtrapz",
             "interp1", "interp2", "interp3", "interpn", "griddedInterpolant", "scatteredInterpolant",
             "polyfit", "polyval", "polyvalm", "polyder", "polyint", "spline", "pchip", "makima", "linsolve",
             "mldivide", "mrdivide", "lsqr", "gmres", "bicg", "cgs", "minres", "pcg", "symmlq", "tfqmr",
             "null", "orth", "rref", "subspace", "fminbnd", "fminsearch", "fzero", "fsolve", "lsqnonlin",
             "lsqcurvefit", "ode45", "ode23", "ode113", "ode15s", "ode23s", "ode23t", "ode23tb", "ode15i",
             "deval", "odeset", "odeget", "fft", "fft2", "fftn", "ifft", "ifft2", "ifftn", "fftshift",
             "ifftshift", "conv", "conv2", "filter", "deconv", "xcorr", "xcorr2", "corrcoef", "rand",
             "randn", "randi", "randperm", "rng", "pwd", "cd", "dir", "ls", "mkdir", "rmdir", "delete",
             "copyfile", "movefile", "exist", "which", "what", "path", "addpath", "rmpath", "matlabroot",
             "version", "computer", "ispc", "isunix", "ismac", "input", "disp", "display", "warning",
             "error", "assert", "pause", "keyboard", "dbstop", "dbclear", "dbcont", "dbstep", "dbquit",
             "diary", "echo", "eval", "evalc", "evalin", "assignin", "run", "now", "date", "datenum",
             "datestr", "datevec", "datetime", "duration", "tic", "toc", "cputime", "clock", "etime",
             "table", "array2table", "cell2table", "struct2table", "table2array", "table2cell",
             "table2struct", "readtable", "writetable", "join", "innerjoin", "outerjoin", "sortrows",
             "unique", "ismember", "nargin", "nargout", "varargin", "varargout", "inputname", "mfilename",
             "clc", "clear", "who", "whos", "help", "doc", "lookfor", "demo", "format", "beep", "profile",
             "bench", "timeit", "tic", "toc",
         }},
    };
    // The block opener %{ also starts with %, so it is listed before the line comment. In
    // "function [a, b] = calc(x)" the optional group takes "[a, b] = " and group 1 is calc. The
    // transpose pattern accepts A' and A.', while its lookahead rejects a quote followed directly
    // by another; it meets the quoted-text mode on the same character, so their order matters. On
    // 2.5 the plain integer pattern would match just the 2, which is why it comes last. It cannot
    // match 3i at all, as there is no word boundary between 3 and i, so imaginary numbers have a
    // pattern of their own.
    contains = {
        Mode("comment", R"re(%\{)re", R"re(%\})re"),
        Mode("comment", "%", "\n"),
        Mode("function", R"re(\bfunction\s+(?:\[?[^\]]*\]?\s*=\s*)?([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("class", R"re(\bclassdef\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        CommonModes::stringSingle(),
        CommonModes::stringDouble(),
        Mode("keyword", R"re(\.?'(?!'))re"),
        Mode("number", R"re(\b\d+\.?\d*[eE][+-]?\d+[ij]?\b)re"),
        Mode("number", R"re(\b\d+\.\d+[ij]?\b)re"),
        Mode("number", R"re(\b\d+[ij]\b)re"),
        Mode("number", R"re(\b0[xX][0-9a-fA-F]+\b)re"),
        Mode("number", R"re(\b0[bB][01]+\b)re"),
        Mode("number", R"re(\b\d+\.?\d*[eE][+-]?\d+\b)re"),
        Mode("number", R"re(\b\d+\.\d+\b)re"),
        Mode("number", R"re(\b\d+\b)re"),
    };
}
