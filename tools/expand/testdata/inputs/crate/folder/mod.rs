mod sub;
