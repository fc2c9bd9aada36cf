// Links the whole core library on its own, against Qt Core and Gui only: a core file that
// uses a widget fails here with an undefined reference.
int main()
{
    return 0;
}
