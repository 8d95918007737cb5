// 第十六课：临时对象绑定到常引用
// 临时对象绑定到 const 引用以后，它的生存期被延长到和这个引用一样长
#include <iostream>
#include <string>
using namespace std;

class Message
{
    string text;
public:
    Message(string t) : text(t) { cout << "创建消息：" << text << endl; }
    ~Message() { cout << "删除消息：" << text << endl; }
    void show() const { cout << "显示消息：" << text << endl; }
};

int main()
{
    // show runs on the temporary before it is destroyed, so "显示消息：你好" prints before "删除消息：你好".
    Message("你好").show();   // 普通的临时对象：这条语句结束就被删除
    cout << "--------" << endl;
    const Message &ref = Message("再见");   // 绑定到常引用，生存期被延长
    cout << "引用 ref 还在，所以临时对象也还在" << endl;
    // Calling through ref is valid only because the temporary's lifetime was extended; it prints
    // 再见.
    ref.show();
    cout << "main 结束、ref 离开作用域时，这个临时对象才被删除" << endl;
    system("pause");
    return 0;
}
