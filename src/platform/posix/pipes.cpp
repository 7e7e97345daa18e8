// Placeholder: the pipe backend comes next.
