// 第二十一课：shared_ptr —— 两个主人共同拥有一个对象
// 最后一个主人放手时，对象才被销毁
#include <iostream>
#include <memory>
using namespace std;

class Document
{
public:
    Document() { cout << "文档 创建" << endl; }
    ~Document() { cout << "文档 销毁" << endl; }
};

int main()
{
    shared_ptr<Document> first = make_shared<Document>();
    cout << "主人数：" << first.use_count() << endl;
    {
        shared_ptr<Document> second = first;   // 第二个主人
        cout << "主人数：" << first.use_count() << endl;
        first.reset();                          // 第一个主人先放手
        cout << "first 放手了，主人数：" << second.use_count() << endl;
        cout << "文档还在，因为 second 还拥有它" << endl;
    }   // second 离开作用域，最后一个主人放手，文档被销毁
    cout << "内层语句块结束" << endl;
    system("pause");
    return 0;
}
